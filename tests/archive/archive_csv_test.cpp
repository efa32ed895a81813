/*
 * Checks the archive's CSV export against the frame grid's own CSV. The header must list utc,
 * obc_time and pass, then the grid CSV's channel names. Each archived frame must become one
 * comma-separated, newline-ended line holding its times, its pass and the channel texts the grid
 * shows.
 */
#include "archive/archive_csv.h"

#include <gtest/gtest.h>

#include <fstream>

#include "archive/archive_import.h"
#include "archive_test_support.h"
#include "decoder/csv_export.h"
#include "decoder/frame_table.h"
#include "support/two_payloads.h"

namespace zarvo {
namespace {

using testing::kTwoPayloads;
using testing::OpenForWriting;
using testing::TempFolder;

// Splits a line at each separator and drops CR and LF; an empty line gives one empty field, and a
// trailing separator gives an empty last field.
std::vector<std::string> Fields(const std::string& line, char separator) {
  std::vector<std::string> fields(1);
  for (const char c : line) {
    if (c == separator) {
      fields.emplace_back();
    } else if (c != '\r' && c != '\n') {
      fields.back() += c;
    }
  }
  return fields;
}

TEST(ArchiveCsv, HeaderNamesTheChannelsAsTheCsvFileDoes) {
  // An empty frame table leaves just the header; its first line is cut at the newline and split at
  // ';'.
  const std::string csv_file = CsvExport(FrameTable(), ".");
  std::vector<std::string> names = Fields(csv_file.substr(0, csv_file.find('\n')), ';');
  names.pop_back();  // the stamp's empty name
  std::vector<std::string> want = {"utc", "obc_time", "pass"};
  want.insert(want.end(), names.begin(), names.end());
  EXPECT_EQ(Fields(ArchiveCsvHeader(), ','), want);
  EXPECT_EQ(ArchiveCsvHeader().back(), '\n');
}

TEST(ArchiveCsv, WritesEachFrameAsTheGridShowsIt) {
  const TempFolder folder;
  std::ofstream(folder / "two.kss", std::ios::binary) << testing::TwoFramesLog();
  const auto archive = OpenForWriting(folder / "archive.sqlite");
  ASSERT_NE(archive, nullptr);
  ASSERT_TRUE(ImportLog(*archive, folder / "two.kss").Kept());

  const ArchiveCsvWriter writer;
  std::vector<std::string> lines;
  archive->ForEachFrame({}, [&](const ArchivedFrame& frame) {
    std::string line;
    writer.Append(frame, line);
    lines.push_back(line);
  });
  ASSERT_EQ(lines.size(), std::size(kTwoPayloads));
  // Received UTC, on-board clock and pass number of the two frames, which lie 7 s apart in one
  // pass.
  const char* const kWantStart[][3] = {
      {"2026-12-13T03:30:00Z", "2017/01/02 03:04:05", "1"},
      {"2026-12-13T03:30:07Z", "2026/12/31 23:58:59", "1"},
  };
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::vector<std::string> fields = Fields(lines[i], ',');
    // Three leading columns, then one per channel.
    ASSERT_EQ(fields.size(), 3u + kChannelCount) << lines[i];
    for (int column = 0; column < 3; ++column) {
      EXPECT_EQ(fields[column], kWantStart[i][column]) << "frame " << i << ", column " << column;
    }
    for (int channel = 0; channel < kChannelCount; ++channel) {
      EXPECT_EQ(fields[3 + channel], kTwoPayloads[i].texts[channel])
          << "frame " << i << ", " << kChannels[channel].name;
    }
    EXPECT_EQ(lines[i].back(), '\n');
  }
}

}  // namespace
}  // namespace zarvo
