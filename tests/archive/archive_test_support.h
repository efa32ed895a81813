#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>

#include "archive/archive.h"
#include "archive/segment.h"
#include "decoder/channel_table.h"

namespace zarvo::testing {

// Payload bytes whose on-board clock reads 2017-05-07 hh:mm:ss and whose
// first byte is `first`, to tell frames of one second apart.
inline std::array<int, kPayloadByteCount> ClockedBytes(int hour, int minute, int second,
                                                       int first = 0) {
  std::array<int, kPayloadByteCount> bytes{};
  bytes[0] = first;
  bytes[1] = second;
  bytes[2] = minute;
  bytes[3] = hour;
  bytes[4] = 7;
  bytes[5] = 5;
  bytes[6] = 17;
  return bytes;
}

// 80 hex digits, upper case unless asked otherwise.
inline std::string PayloadDigits(const std::array<int, kPayloadByteCount>& bytes,
                                 bool lower_case = false) {
  std::string digits;
  for (const int byte : bytes) {
    char pair[3];
    std::snprintf(pair, sizeof pair, lower_case ? "%02x" : "%02X", byte);
    digits += pair;
  }
  return digits;
}

// A frame's text as the load path tells it: a 16-byte header, the payload
// digits, and a tail.
inline std::string FrameText(const std::string& payload_digits, const std::string& tail = "\r",
                             const std::string& header = std::string(16, 'H')) {
  return header + payload_digits + tail;
}

// One KISS frame of a log: FEND, type byte, text, FEND (texts here hold no
// byte that needs escaping).
inline std::string KissFrame(const std::string& text) {
  return std::string("\xC0") + '\0' + text + "\xC0";
}

// The archive at `path`, opened for writing; null (and a failure) when it
// cannot be.
inline std::unique_ptr<Archive> OpenForWriting(const std::string& path) {
  ArchiveOpening opening = Archive::Open(path, ArchiveAccess::kWrite);
  if (opening.error) ADD_FAILURE() << opening.error->Message();
  return std::move(opening.archive);
}

// Adds a failure for each bucket the archive keeps that differs from what its
// frames give, summed up the plain way.
inline void ExpectBucketsOfTheFrames(const Archive& archive, const std::string& context) {
  SegmentBuilder builder(kBucketLength);
  ASSERT_EQ(archive.ForEachFrame({},
                                 [&builder](const ArchivedFrame& frame) {
                                   if (frame.utc) builder.Add(*frame.utc, frame.raw_bytes);
                                 }),
            std::nullopt);
  const std::vector<Segment> want = builder.Take();
  std::vector<Segment> got;
  ASSERT_EQ(archive.ForEachBucket({}, [&got](const Segment& bucket) { got.push_back(bucket); }),
            std::nullopt);
  ASSERT_EQ(got.size(), want.size()) << context;
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(got[i].start, want[i].start) << context << ", bucket " << i;
    EXPECT_EQ(got[i].end, want[i].end) << context << ", bucket " << i;
    EXPECT_EQ(got[i].frames, want[i].frames) << context << ", bucket " << i;
    for (int channel = 0; channel < kChannelCount; ++channel) {
      EXPECT_EQ(got[i].figures[channel].min, want[i].figures[channel].min) << context << ", " << i;
      EXPECT_EQ(got[i].figures[channel].max, want[i].figures[channel].max) << context << ", " << i;
      EXPECT_NEAR(got[i].figures[channel].sum, want[i].figures[channel].sum, 1e-9)
          << context << ", " << i;
    }
  }
}

// Spoils the archive at `path` as a failing disk would: the first bytes of
// the page that holds `table`'s root are flipped, so SQLite's integrity
// check fails and a write that reaches the table finds the file damaged.
// The WAL is emptied into the file first, so no good copy of the page is left.
inline void DamageTable(const std::string& path, const std::string& table) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  sqlite3_stmt* statement = nullptr;
  const std::string sql =
      "SELECT rootpage, (SELECT page_size FROM pragma_page_size) "
      "FROM sqlite_schema WHERE name = '" +
      table + "'";
  ASSERT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW) << table;
  const std::int64_t root = sqlite3_column_int64(statement, 0);
  const std::int64_t page_size = sqlite3_column_int64(statement, 1);
  sqlite3_finalize(statement);
  ASSERT_EQ(sqlite3_exec(db, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);
  ASSERT_GT(root, 1) << "page 1 holds the file's header as well";

  std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
  const std::streamoff at = (root - 1) * page_size;
  std::string bytes(8, '\0');
  file.seekg(at);
  file.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  for (char& byte : bytes) byte = static_cast<char>(~byte);
  file.seekp(at);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  ASSERT_TRUE(file.flush()) << path;
}

}  // namespace zarvo::testing
