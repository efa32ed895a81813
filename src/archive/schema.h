#pragma once

#include <sqlite3.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "decoder/file_error.h"

namespace zarvo {

// Marks a SQLite file as a ZARVO archive (PRAGMA application_id): "ZRVO".
inline constexpr std::int32_t kArchiveApplicationId = 0x5A52564F;

// kMigrations[n] takes an archive from version n (PRAGMA user_version) to
// n + 1 and sets that version; version 0 is a file that holds nothing yet,
// and the first step also sets kArchiveApplicationId. A new version adds one
// step at the end and never changes the ones before. What SQL cannot make
// (version 2's buckets of the frames there are, which need the channels'
// conversions) the program makes after the steps, in the same transaction.
extern const std::array<std::string_view, 6> kMigrations;
inline constexpr int kArchiveVersion = static_cast<int>(kMigrations.size());

// Checks that the database open on `db` is an archive this program can use,
// or a new empty file; for writing, brings it to kArchiveVersion. Anything
// else (no database, another program's, a newer version, or one that needs
// changing when only reading) gives the error and leaves the file untouched.
std::optional<FileError> PrepareArchive(sqlite3* db, const std::string& path, bool for_writing);

}  // namespace zarvo
