#include "archive/archive_path.h"

#include <cstdlib>
#include <filesystem>

namespace zarvo {

std::string DefaultArchivePath(const char* xdg_data_home, const char* home) {
  std::filesystem::path data_home;
  if (xdg_data_home != nullptr && xdg_data_home[0] == '/') {
    data_home = xdg_data_home;
  } else if (home != nullptr && home[0] != '\0') {
    data_home = std::filesystem::path(home) / ".local" / "share";
  } else {
    return {};
  }
  return (data_home / "zarvo" / "archive.sqlite").string();
}

std::string DefaultArchivePath() {
  return DefaultArchivePath(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
}

}  // namespace zarvo
