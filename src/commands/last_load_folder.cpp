#include "commands/last_load_folder.h"

#include <QFileInfo>
#include <QSettings>

namespace zarvo {
namespace {

const QString kKey = QStringLiteral("LastLoadFolder");

QSettings UserSettings() {
  return QSettings(QStringLiteral("zarvo"), QStringLiteral("zarvo-decoder"));
}

}  // namespace

QString LastLoadFolder() { return UserSettings().value(kKey).toString(); }

void RememberLoadFolder(const QString& loaded_file) {
  const QString folder = QFileInfo(loaded_file).absolutePath();
  QSettings settings = UserSettings();
  // Loads come often; the file is only written when the folder changes.
  if (settings.value(kKey).toString() != folder) settings.setValue(kKey, folder);
}

}  // namespace zarvo
