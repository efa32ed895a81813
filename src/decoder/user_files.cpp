/*
 * Builds a per-user file path from the folder's XDG variable, falling back on HOME, with the
 * second overload reading both from the environment.
 */
#include "decoder/user_files.h"

#include <cstdlib>
#include <filesystem>

namespace zarvo {

std::string UserFilePath(UserFolder folder, std::string_view name, const char* xdg_home,
                         const char* home) {
  std::filesystem::path base;
  // A relative or empty XDG value is passed over: with HOME=/home/u, kData gives
  // /home/u/.local/share/zarvo/NAME.
  if (xdg_home != nullptr && xdg_home[0] == '/') {
    base = xdg_home;
  } else if (home != nullptr && home[0] != '\0') {
    base = folder == UserFolder::kConfig ? std::filesystem::path(home) / ".config"
                                         : std::filesystem::path(home) / ".local" / "share";
  } else {
    return {};
  }
  return (base / "zarvo" / name).string();
}

std::string UserFilePath(UserFolder folder, std::string_view name) {
  return UserFilePath(
      folder, name,
      std::getenv(folder == UserFolder::kConfig ? "XDG_CONFIG_HOME" : "XDG_DATA_HOME"),
      std::getenv("HOME"));
}

}  // namespace zarvo
