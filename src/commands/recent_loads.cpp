/*
 * Keeps the Open Recent list in the user's settings as an array of string lists, newest first.
 * RecentLoads reads it back, and RememberRecentLoad rebuilds it through WithLoadFirst, rewriting
 * the whole array only when the list changed. RecentLoadText gives each entry's menu text.
 */
#include "commands/recent_loads.h"

#include <QFileInfo>
#include <QSettings>

#include "commands/user_settings.h"

namespace zarvo {
namespace {

const QString kGroup = QStringLiteral("recent_loads");
const QString kLogs = QStringLiteral("logs");

}  // namespace

QList<QStringList> RecentLoads() {
  QSettings settings = UserSettings();
  QList<QStringList> loads;
  const int count = settings.beginReadArray(kGroup);
  // Reading stops at kMostRecentLoads even when the stored array is longer. Entries without logs
  // are dropped, so positions in the result need not match the stored indexes.
  for (int i = 0; i < count && loads.size() < kMostRecentLoads; ++i) {
    settings.setArrayIndex(i);
    const QStringList logs = settings.value(kLogs).toStringList();
    if (!logs.isEmpty()) loads.push_back(logs);
  }
  settings.endArray();
  return loads;
}

void RememberRecentLoad(const QStringList& paths) {
  const QList<QStringList> before = RecentLoads();
  const QList<QStringList> loads = WithLoadFirst(before, paths);
  if (loads == before) return;  // loading again what was loaded last changes nothing
  QSettings settings = UserSettings();
  // Removing the group first clears stored entries beyond the new array's size.
  settings.remove(kGroup);
  settings.beginWriteArray(kGroup, static_cast<int>(loads.size()));
  for (int i = 0; i < loads.size(); ++i) {
    settings.setArrayIndex(i);
    settings.setValue(kLogs, loads[i]);
  }
  settings.endArray();
}

QList<QStringList> WithLoadFirst(QList<QStringList> loads, const QStringList& load) {
  // removeAll compares whole lists, so the same logs in another order count as a different load.
  // Example: [A], [B] with load [B] gives [B], [A].
  loads.removeAll(load);
  loads.prepend(load);
  while (loads.size() > kMostRecentLoads) loads.removeLast();
  return loads;
}

QString RecentLoadText(const QStringList& paths) {
  if (paths.isEmpty()) return {};
  // Example: ["a/pass1.kss", "b/pass2.kss"] gives "pass2.kss and 1 more".
  const QString last = QFileInfo(paths.back()).fileName();
  return paths.size() == 1 ? last
                           : QStringLiteral("%1 and %2 more").arg(last).arg(paths.size() - 1);
}

}  // namespace zarvo
