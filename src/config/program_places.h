#pragma once

#include <string>

namespace zarvo {

// The name of the desktop entry every installation puts in
// PREFIX/share/applications, and a build tree never holds.
inline constexpr char kDesktopEntryName[] = "org.zarvo.TelemetryDecoder.desktop";

// Whether the program in `program_folder` runs installed, by the package or
// `cmake --install` under any prefix: the folder is PREFIX/bin and
// PREFIX/share/applications holds the program's desktop entry. The build
// tree, and a copy in a folder of its own (portable use), do not.
bool RunsInstalled(const std::string& program_folder);

// The user's conf.ini: $XDG_CONFIG_HOME/zarvo/conf.ini (an absolute
// XDG_CONFIG_HOME only), else ~/.config/zarvo/conf.ini; "" without either.
std::string UserConfIniPath(const char* xdg_config_home, const char* home);
std::string UserConfIniPath();

// The conf.ini the window reads and Preferences writes: the one in the
// program's folder when there is one, so a portable copy keeps its settings
// beside it, else the user's (`user_conf_ini`; the program folder's when that
// is "").
std::string ConfIniPath(const std::string& program_folder, const std::string& user_conf_ini);

}  // namespace zarvo
