#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "archive/archive.h"
#include "archive/sqlite_statement.h"

namespace zarvo {

// How the archive's queries read the values of a row.
std::optional<UtcSeconds> TimeAt(const SqliteStatement& statement, int column);
RawBytes RawBytesAt(const SqliteStatement& statement, int column);
std::string TextAt(const SqliteStatement& statement, int column);

// The columns of a reception as ReceptionAt reads them, from its first
// column on, and the tables they come from: reception r, frame f, source s
// and wrapping w (left joined).
inline constexpr std::string_view kReceptionColumns =
    "r.id, r.frame_id, f.utc, s.name, r.stamp, r.stamp_utc, r.archived_at, r.live, w.head, "
    "f.payload, w.tail, r.frame_text, r.station";
inline constexpr int kReceptionColumnCount = 13;
inline constexpr std::string_view kReceptionTables =
    "reception r JOIN frame f ON f.id = r.frame_id JOIN source s ON s.id = r.source_id "
    "LEFT JOIN wrapping w ON w.id = r.wrapping_id";

ArchivedReception ReceptionAt(const SqliteStatement& row);

}  // namespace zarvo
