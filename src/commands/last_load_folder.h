#pragma once

#include <QString>

namespace zarvo {

// The folder of the last load, kept in the user's settings
// ($XDG_CONFIG_HOME/zarvo/zarvo-decoder.conf) so that the file dialog opens
// there, in this run and the next. Empty before anything was ever loaded.
QString LastLoadFolder();
void RememberLoadFolder(const QString& loaded_file);

}  // namespace zarvo
