#pragma once

#include <optional>
#include <string>

#include "config/conf_ini.h"
#include "decoder/file_error.h"

namespace zarvo {

// Preferences → OK: conf.ini written anew as `settings` say, its other lines
// kept (the folder made where it is missing). The error when it could not be
// read, and stays as it is, or could not be written.
std::optional<FileError> SaveConfIni(const std::string& path, const ConfSettings& settings);

}  // namespace zarvo
