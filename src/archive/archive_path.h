#pragma once

#include <string>

namespace zarvo {

// Where the archive lives unless the user names another:
// $XDG_DATA_HOME/zarvo/archive.sqlite, or ~/.local/share/zarvo/archive.sqlite
// where XDG_DATA_HOME is unset or not absolute. Empty when neither variable
// gives a folder.
std::string DefaultArchivePath(const char* xdg_data_home, const char* home);
// The same, from this process's environment.
std::string DefaultArchivePath();

}  // namespace zarvo
