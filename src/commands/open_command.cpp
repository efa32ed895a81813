#include "commands/open_command.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>

#include "decoder/kiss_reader.h"

namespace zarvo {
namespace {

QString NotKeptNote(long long not_kept) {
  return QStringLiteral(" (%1 telemetry frame%2 beyond %3 not kept)")
      .arg(not_kept)
      .arg(not_kept == 1 ? QString() : QStringLiteral("s"))
      .arg(FrameTable::kCapacity);
}

}  // namespace

bool SelectionFitsBuffer(const QStringList& paths) {
  if (paths.size() == 1) return paths.front().size() + 1 <= kSelectionBufferChars;
  qsizetype needed = QFileInfo(paths.front()).absolutePath().size() + 2;
  for (const QString& path : paths) needed += QFileInfo(path).fileName().size() + 1;
  return needed <= kSelectionBufferChars;
}

void SortLogFiles(QStringList& paths) {
  std::stable_sort(paths.begin(), paths.end(), [](const QString& a, const QString& b) {
    return QString::compare(a, b, Qt::CaseInsensitive) < 0;
  });
}

void MenuFileOpen(LoadView& view, FrameTable& table, LoadedFiles& files,
                  const CommandSeams& seams) {
  view.PrepareNewLoad();
  table.Reset();

  if (std::optional<QStringList> chosen = seams.choose_log_files(view.DialogParent())) {
    if (chosen->isEmpty()) return;
    if (!SelectionFitsBuffer(*chosen)) {
      seams.show_message(view.DialogParent(), MessageRequest{.text = kTooManyFilesMessage, .title = {}});
      return;
    }
    files.List3 = *chosen;
    SortLogFiles(files.List3);
  }

  for (const QString& path : files.List3) {
    files.CurrentFile = path;
    view.ShowStatus(path);
    seams.process_pending_events();
    view.SetBusy(true);
    const auto error = ReadKissFile(QFile::encodeName(path).toStdString(), table);
    view.SetBusy(false);
    if (error) {
      view.ShowStatus(QStringLiteral("Could not read %1: %2")
                          .arg(path, QString::fromStdString(error->reason)));
      return;
    }
    view.FileLoaded();
  }
  if (table.NotKeptCount() > 0) view.ShowStatus(files.CurrentFile + NotKeptNote(table.NotKeptCount()));
}

}  // namespace zarvo
