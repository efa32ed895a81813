/*
 * Tests history export. The first test builds a KISS log of three telemetry frames, imports it
 * into a fresh archive and reads its history. It then checks the CSV that HistoryCsv writes for
 * chosen channels over several views, with and without a satellite-place function. The second test
 * reads a pass back from the archive as a byte stream and decodes it again. It checks that this
 * gives the same frames as decoding the log file directly. Each test works in its own temporary
 * folder, and the log must be imported before HistoryData::Read or PassLog is called.
 */
#include "history/history_export.h"

#include <gtest/gtest.h>

#include <fstream>

#include "archive/archive_import.h"
#include "archive/archive_test_support.h"
#include "decoder/log_loader.h"
#include "support/kiss_log_builder.h"
#include "support/two_payloads.h"
#include "tools/sample_log.h"

namespace zarvo {
namespace {

using std::chrono::seconds;
using testing::kTwoPayloads;
using testing::TempFolder;

// The text must parse, because the returned optional is dereferenced without a check.
UtcSeconds Utc(const char* text) { return *ParseUtcArgument(text); }
// Gives whole seconds since the epoch as a double, the unit TimeSpan views use in these tests.
double At(const char* text) { return static_cast<double>(Utc(text).time_since_epoch().count()); }

// The two hand-checked payloads as logged (2026-12-13 03:30:00 and :07),
// and the first again in a pass two hours later, as another frame.
TEST(HistoryCsv, WritesTheChosenChannelsAsTheGridDoesWithPassesAsListed) {
  const TempFolder folder;
  testing::KissLogBuilder log;
  log.Stamp(kTwoPayloads[0].stamp).Telemetry(kTwoPayloads[0].bytes);
  log.Stamp(kTwoPayloads[1].stamp).Telemetry(kTwoPayloads[1].bytes);
  auto later = kTwoPayloads[0].bytes;
  later[0] = 49;  // Status Power MCU only, which is not exported
  log.Stamp("2026-12-13 05:30:00").Telemetry(later);
  log.WriteTo(folder / "two.kss");
  const auto archive = testing::OpenForWriting(folder / "archive.sqlite");
  ASSERT_TRUE(ImportLog(*archive, folder / "two.kss").Kept());
  const auto data = HistoryData::Read(*archive, {});
  // The frames at 03:30:00 and 03:30:07 share pass 1, and the frame two hours later opens pass 2,
  // as the pass column of the expected rows shows.
  ASSERT_EQ(data.value.Passes().size(), 2u);

  // Columns follow the order given, not channel order: 3, 10, 5 gives Batt Voltage, Antenna
  // deploy, Batt Current.
  const std::vector<int> channels{3, 10, 5};
  const std::string header = "utc,obc_time,pass,Batt Voltage,Antenna deploy,Batt Current\n";
  const std::string first = "2026-12-13T03:30:00Z,2017/01/02 03:04:05,1,5.40,OPEN,1453.92\n";
  const std::string second = "2026-12-13T03:30:07Z,2026/12/31 23:58:59,1,9.43,ERR,-44.44\n";
  // The later frame repeats the first frame's exported values, with only the stamp and the pass
  // number changed.
  const std::string third = "2026-12-13T05:30:00Z,2017/01/02 03:04:05,2,5.40,OPEN,1453.92\n";
  struct Row {
    const char* name;
    TimeSpan view;
    std::string want;
  };
  // The second view starts half a second after 03:30:06, which drops the 03:30:00 frame and keeps
  // the 03:30:07 one. The third view ends half a second past 05:30:00, so the frame stamped then
  // falls inside it.
  const Row rows[] = {
      {"all",
       {At("2026-12-13T03:00:00"), At("2026-12-13T06:00:00")},
       header + first + second + third},
      {"a view from the second frame",
       {At("2026-12-13T03:30:06") + 0.5, At("2026-12-13T06:00:00")},
       header + second + third},
      {"a view of the later pass",
       {At("2026-12-13T05:00:00"), At("2026-12-13T05:30:00") + 0.5},
       header + third},
  };
  for (const Row& row : rows) {
    const auto csv = HistoryCsv(*archive, data.value, channels, row.view);
    // Asserting on the error first stops a failed export before its value is compared.
    ASSERT_EQ(csv.error, std::nullopt) << row.name;
    EXPECT_EQ(csv.value, row.want) << row.name;
  }

  // With elements, the satellite's place ends each line: empty where not known.
  const SatellitePlaceAt sky = [](UtcSeconds time) -> std::optional<SatellitePlace> {
    // Only the first two frame times have a place; the third gets nullopt and so ends with empty
    // fields ",,". Elevation prints with one decimal: 12.25 becomes 12.3 and -0.04 becomes 0.0.
    if (time == Utc("2026-12-13T03:30:00")) return SatellitePlace{12.25, 90, true, 0, 0};
    if (time == Utc("2026-12-13T03:30:07")) return SatellitePlace{-0.04, 90, false, 0, 0};
    return std::nullopt;
  };
  // Strips the trailing newline, appends the extra fields, then restores the newline.
  const auto ended = [](const std::string& line, const char* fields) {
    return line.substr(0, line.size() - 1) + fields + "\n";
  };
  const auto csv = HistoryCsv(*archive, data.value, channels, rows[0].view, sky);
  EXPECT_EQ(csv.value, ended(header, ",elevation,sunlit") + ended(first, ",12.3,true") +
                           ended(second, ",0.0,false") + ended(third, ",,"));
}

// A pass loaded from the archive fills a table as its log did: same frames,
// payloads, stamps and values, headers with FEND and FESC bytes included.
TEST(PassLog, ReadsBackAsTheLogItCameFrom) {
  const TempFolder folder;
  {
    // The inner scope closes the stream, so the file is complete before ImportLog reads it.
    std::ofstream log(folder / "pass.kss", std::ios::binary);
    const SampleLogSummary summary =
        WriteSampleLog(log, {.frames = 120, .noise = true, .seed = 22});
    // Makes sure some headers contain FEND or FESC bytes, so the round trip exercises escaping.
    ASSERT_GT(summary.escaped_headers, 0);
  }
  const auto archive = testing::OpenForWriting(folder / "archive.sqlite");
  ASSERT_TRUE(ImportLog(*archive, folder / "pass.kss").Kept());

  // Reference table: the log file decoded directly, with no archive in between.
  FrameTable from_log;
  LogLoader log_loader(from_log);
  log_loader.StartLoad();
  ASSERT_EQ(log_loader.ReadKissFile(folder / "pass.kss").error, std::nullopt);

  // PassLog gives the pass as log bytes. These are fed to a second loader in the order StartLoad,
  // StartStream, Feed, FinishStream.
  const auto pass = PassLog(*archive, {});
  ASSERT_EQ(pass.error, std::nullopt);
  FrameTable from_archive;
  LogLoader archive_loader(from_archive);
  archive_loader.StartLoad();
  archive_loader.StartStream("zarvo-pass.kss");
  archive_loader.Feed(pass.value);
  const LogRead read = archive_loader.FinishStream();
  // The fed stream must not end partway through.
  EXPECT_FALSE(read.cut_short);

  ASSERT_EQ(from_archive.FrameCount(), 120);
  ASSERT_EQ(from_archive.FrameCount(), from_log.FrameCount());
  // Frames are numbered from 1 up to FrameCount.
  for (int n = 1; n <= from_log.FrameCount(); ++n) {
    const FrameRecord& want = from_log.Frames(n);
    const FrameRecord& got = from_archive.Frames(n);
    EXPECT_EQ(got.Payload, want.Payload) << n;
    EXPECT_EQ(got.Stamp(), want.Stamp()) << n;
    EXPECT_EQ(got.ObcTime, want.ObcTime) << n;
    EXPECT_EQ(got.Value, want.Value) << n;
  }
  // The name packs the UTC date and time into digits: 2017-05-07T08:40:03 becomes 20170507-084003.
  EXPECT_EQ(PassLogName(Utc("2017-05-07T08:40:03")), "zarvo-pass-20170507-084003.kss");
}

}  // namespace
}  // namespace zarvo
