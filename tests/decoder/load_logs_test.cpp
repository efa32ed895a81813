/*
 * Checks LoadLogs, which reads a list of log paths into one frame table through a shared
 * LogLoader, and the notice it builds for the user. The first test checks that the paths are
 * sorted, that the reading and read callbacks come before and after each file, that totals add up
 * over the logs read, and that the load stops at the first log that cannot be opened. The second
 * runs a table of cases through Notice to fix its wording, including how notes from several logs
 * are joined and how frames beyond the table are counted.
 */
#include "decoder/load_logs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/kiss_log_builder.h"

namespace zarvo {
namespace {

using testing::KissLogBuilder;
using testing::TempFolder;

// A log of another satellite: frames long enough for telemetry, no hex payload.
std::string ForeignLog(int frames) {
  std::string bytes;
  for (int i = 0; i < frames; ++i) {
    // Each frame is a FEND, a zero type byte, 16 bytes of 0x86, 90 'q' and a closing FEND. The
    // frame is long enough to count as telemetry, but 'q' is not a hex digit.
    bytes.append("\xC0").append(1, '\0').append(16, '\x86').append(90, 'q').append("\xC0");
  }
  return bytes;
}

TEST(LoadLogs, ReadsInNameOrderAndStopsAtTheFirstLogThatCannotBeRead) {
  const TempFolder folder;
  KissLogBuilder().Pass(2).WriteTo(folder / "b.kss");
  KissLogBuilder().Pass(3).WriteTo(folder / "A.kss");
  KissLogBuilder().Pass(4).WriteTo(folder / "d.kss");
  const std::string a = (folder / "A.kss").string();
  const std::string b = (folder / "b.kss").string();
  // c.kss is never written, so opening it fails.
  const std::string c = (folder / "c.kss").string();  // not there
  const std::string d = (folder / "d.kss").string();

  FrameTable table;
  LogLoader loader(table);
  std::vector<std::string> events;
  // The paths are given as d, b, c, a. They come back in the order A, b, c, d, because case is
  // ignored when sorting.
  const LoadResult load =
      LoadLogs(loader, {d, b, c, a},
               {.reading = [&](const std::string& path) { events.push_back("reading " + path); },
                .read = [&](const LogRead& read) { events.push_back("read " + read.path); },
                .observer = {},
                .go_on = {}});

  EXPECT_EQ(load.paths, (std::vector<std::string>{a, b, c, d}));
  // There is no "read" event for c, because it failed, and d is never reached.
  EXPECT_EQ(events, (std::vector<std::string>{"reading " + a, "read " + a, "reading " + b,
                                              "read " + b, "reading " + c}));
  // 3 frames from A.kss and 2 from b.kss. The 4 in d.kss are never loaded.
  EXPECT_EQ(table.FrameCount(), 5);
  EXPECT_EQ(load.telemetry_frames, 5);
  EXPECT_EQ(load.stamps, 5);
  ASSERT_TRUE(load.error);
  EXPECT_EQ(load.Notice(), c + " could not be read: No such file or directory");
}

// What both front ends tell of a whole load.
TEST(LoadLogs, TellsWhatTheUserShouldKnowOfTheLoad) {
  const TempFolder folder;
  const auto write = [&folder](const std::string& name, const std::string& bytes) {
    std::ofstream(folder / name, std::ios::binary) << bytes;
    return (folder / name).string();
  };
  const std::string good = write("good.kss", KissLogBuilder().Pass(2).bytes());
  // 1003 frames into a table of 1000 leaves 3 not kept.
  const std::string big = write("big.kss", KissLogBuilder().Pass(1003).bytes());
  const std::string other = write("other.kss", ForeignLog(3));
  const std::string empty = write("empty.kss", "");
  const std::string whole = KissLogBuilder().Pass(2).bytes();
  // Dropping the last 10 bytes leaves the final frame without its closing FEND.
  const std::string cut = write("cut.kss", whole.substr(0, whole.size() - 10));
  const std::string kForeign =
      ": 3 of 3 telemetry frames hold no hex payload, so their values mean nothing (a log of "
      "another satellite?)";
  struct Case {
    std::string name;
    std::vector<std::string> paths;
    std::string notice;
  };
  // In the last case big.kss sorts first and fills the table, so 3 of its frames and 2 from
  // cut.kss fall beyond it. The total of 5 is added once, after the only log note. Notes of two
  // logs are joined with "; ".
  const Case cases[] = {
      {"all well", {good}, ""},
      {"frames beyond the table", {big}, big + " (3 telemetry frames beyond 1000 not kept)"},
      {"another satellite's log", {other, good}, other + kForeign},
      {"two logs to tell of",
       {cut, other},
       cut + ": the log ends inside a frame (cut short?); " + other + kForeign},
      {"no telemetry", {empty}, empty + ": the log holds no telemetry frames"},
      {"a note and frames not kept",
       {cut, big},
       cut +
           ": the log ends inside a frame (cut short?) (5 telemetry frames beyond 1000 not kept)"},
  };
  for (const Case& row : cases) {
    // A fresh table and loader for each row keeps counts and stamps from carrying over between
    // cases.
    FrameTable table;
    LogLoader loader(table);
    EXPECT_EQ(LoadLogs(loader, row.paths).Notice(), row.notice) << row.name;
  }
}

}  // namespace
}  // namespace zarvo
