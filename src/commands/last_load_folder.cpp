#include "commands/last_load_folder.h"

#include <QFileInfo>
#include <QSettings>

#include "commands/user_settings.h"

namespace zarvo {
namespace {

const QString kKey = QStringLiteral("LastLoadFolder");

}  // namespace

QString LastLoadFolder() { return UserSettings().value(kKey).toString(); }

void RememberLoadFolder(const QString& loaded_file) {
  const QString folder = QFileInfo(loaded_file).absolutePath();
  QSettings settings = UserSettings();
  // Loads come often; the file is only written when the folder changes.
  if (settings.value(kKey).toString() != folder) settings.setValue(kKey, folder);
}

}  // namespace zarvo
