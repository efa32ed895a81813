/*
 * Works out where the program's files are: whether this copy runs installed, judged by its
 * folder's name and a desktop entry under the prefix, and which conf.ini to use, preferring the
 * one beside the program over the user's.
 */
#include "config/program_places.h"

#include <filesystem>

#include "config/conf_ini.h"
#include "decoder/user_files.h"

namespace zarvo {

bool RunsInstalled(const std::string& program_folder) {
  const std::filesystem::path folder = std::filesystem::path(program_folder).lexically_normal();
  // "/usr/bin/" normalises to "/usr/bin/", whose file name is empty.
  const std::filesystem::path bin = folder.has_filename() ? folder : folder.parent_path();
  if (bin.filename() != "bin") return false;
  // With the error_code overload, a failed check counts as not installed instead of throwing.
  std::error_code unknown;
  return std::filesystem::is_regular_file(
      bin.parent_path() / "share" / "applications" / kDesktopEntryName, unknown);
}

std::string UserConfIniPath(const char* xdg_config_home, const char* home) {
  return UserFilePath(UserFolder::kConfig, kConfIniFileName, xdg_config_home, home);
}

std::string UserConfIniPath() { return UserFilePath(UserFolder::kConfig, kConfIniFileName); }

std::string ConfIniPath(const std::string& program_folder, const std::string& user_conf_ini) {
  const std::string beside_program =
      (std::filesystem::path(program_folder) / kConfIniFileName).string();
  std::error_code unknown;
  // An error from exists counts as no file. Example: program folder /opt/z with no conf.ini gives
  // the user's path.
  if (user_conf_ini.empty() || std::filesystem::exists(beside_program, unknown)) {
    return beside_program;
  }
  return user_conf_ini;
}

}  // namespace zarvo
