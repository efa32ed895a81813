/*
 * Names the archive's file inside the user's data folder, from given environment values or from
 * this process's own.
 */
#include "archive/archive_path.h"

#include "decoder/user_files.h"

namespace zarvo {

namespace {

constexpr std::string_view kArchiveName = "archive.sqlite";

}  // namespace

std::string DefaultArchivePath(const char* xdg_data_home, const char* home) {
  return UserFilePath(UserFolder::kData, kArchiveName, xdg_data_home, home);
}

std::string DefaultArchivePath() { return UserFilePath(UserFolder::kData, kArchiveName); }

}  // namespace zarvo
