/*
 * Turns a result row of the archive's reception query into an ArchivedReception, with helpers that
 * read its time, blob and text columns.
 */
#include "archive/reception_row.h"

#include <algorithm>
#include <cstring>

namespace zarvo {

std::optional<UtcSeconds> TimeAt(const SqliteStatement& statement, int column) {
  // A NULL column reads as no time rather than as 1970.
  if (statement.IsNull(column)) return std::nullopt;
  return UtcSeconds{std::chrono::seconds{statement.Int(column)}};
}

RawBytes RawBytesAt(const SqliteStatement& statement, int column) {
  RawBytes raw_bytes{};
  const auto blob = statement.Blob(column);
  // A shorter blob leaves the remaining bytes zero; a longer one is cut to the array's size.
  std::memcpy(raw_bytes.data(), blob.data(), std::min(blob.size(), raw_bytes.size()));
  return raw_bytes;
}

std::string TextAt(const SqliteStatement& statement, int column) {
  return std::string(statement.Text(column));
}

ArchivedReception ReceptionAt(const SqliteStatement& row) {
  // Head, tail and the stored frame text are blobs, viewed as text and copied only when a string
  // is built.
  const auto text = [&](int column) {
    const auto bytes = row.Blob(column);
    return std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  };
  // A NULL head in column 8 means no wrapping row joined, so the stored frame text in column 11 is
  // used. Otherwise the text is rebuilt from head, payload and tail.
  return {
      .id = row.Int(0),
      .frame_id = row.Int(1),
      .frame_utc = TimeAt(row, 2),
      .source = TextAt(row, 3),
      .stamp = TextAt(row, 4),
      .stamp_utc = TimeAt(row, 5),
      .archived_at = UtcSeconds{std::chrono::seconds{row.Int(6)}},
      .live = row.Int(7) != 0,
      .frame_text = row.IsNull(8) ? std::string(text(11))
                                  : RebuildFrameText(text(8), RawBytesAt(row, 9), text(10)),
      .station = TextAt(row, 12),
  };
}

}  // namespace zarvo
