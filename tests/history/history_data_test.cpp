/*
 * Tests HistoryData, which reads an archive over a time range into passes and chart samples, along
 * with the helpers that turn them into texts. Archives are built either frame by frame from two
 * hand-checked payloads or by importing generated logs. Read groups frames into passes and can
 * merge the passes a PassRule predicts. SamplesFor then picks a level (frames, buckets or
 * segments) for a view and column count, keeping what it read for later calls. The zoom tests
 * compare its columns with those built from every frame read directly, so the result must not
 * depend on the level or on earlier calls.
 */
#include "history/history_data.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <random>
#include <ranges>

#include "archive/archive_import.h"
#include "archive/archive_test_support.h"
#include "decoder/chart_view.h"
#include "history/history_period.h"
#include "history/history_texts.h"
#include "support/kiss_log_builder.h"
#include "support/month_of_passes.h"
#include "support/two_payloads.h"
#include "tools/sample_log.h"

namespace zarvo {
namespace {

using std::chrono::seconds;
using testing::kTwoPayloads;
using testing::TempFolder;

// Channel indices into kChannels. The expected texts name them Batt Voltage, Batt Current and
// Antenna deploy.
constexpr int kBatteryVoltage = 3;
constexpr int kBatteryCurrent = 5;
constexpr int kAntennaDeploy = 10;

// Dereferences without a check, so only for texts known to parse.
UtcSeconds Utc(const char* text) { return *ParseUtcArgument(text); }

// One of the hand-checked payloads heard at `time`; `tag` makes it a frame
// of its own.
void Hear(ArchiveBatch& batch, int payload, UtcSeconds time, int tag,
          const std::string& source = "/logs/a.kss") {
  auto bytes = kTwoPayloads[payload].bytes;
  // Byte 0 carries the tag. The channel values of the chosen payload stay as they are.
  bytes[0] = tag;
  batch.Add({testing::FrameText(testing::PayloadDigits(bytes)), UtcStampText(time), source, false});
}

// Three passes: 08:00 (5.40 and 9.43 V), 09:35 (9.43 V) and one from 23:55
// across midnight.
std::unique_ptr<Archive> ThreePasses(const TempFolder& folder) {
  auto archive = testing::OpenForWriting(folder / "archive.sqlite");
  ArchiveBatch batch(*archive);
  int tag = 0;
  // Offsets 0, 30, 60 and 90 s take payloads 0, 1, 0, 1 (offset / 30 % 2). That gives a pass of
  // 1:30 with both voltages.
  for (const int offset : {0, 30, 60, 90}) {
    Hear(batch, offset / 30 % 2, Utc("2017-05-07T08:00:00") + seconds{offset}, ++tag);
  }
  Hear(batch, 1, Utc("2017-05-07T09:35:00"), ++tag);
  // A second source a minute later joins the same pass, giving 2 frames over 1:00 and two names in
  // its sources.
  Hear(batch, 1, Utc("2017-05-07T09:36:00"), ++tag, "tnc 127.0.0.1:8001");
  // Frames at 23:55, 00:00 and 00:05 form one pass across midnight, 10:00 long.
  for (const int offset : {0, 300, 600}) {
    Hear(batch, offset == 600 ? 1 : 0, Utc("2017-05-07T23:55:00") + seconds{offset}, ++tag);
  }
  // Commit returns nullopt when all frames were stored.
  EXPECT_EQ(batch.Commit(), std::nullopt);
  return archive;
}

TEST(HistoryData, ListsMissedPassesAmongThoseHeardGreyedByTheirElevation) {
  const TempFolder folder;
  const auto archive = ThreePasses(folder);
  // The 08:00 pass predicted; two more predicted with no frame, one low.
  const PassRule rule({{Utc("2017-05-07T07:59:00"), Utc("2017-05-07T08:10:00"), 61.25},
                       {Utc("2017-05-07T11:00:00"), Utc("2017-05-07T11:09:00"), 4.5},
                       {Utc("2017-05-07T12:40:00"), Utc("2017-05-07T12:52:00"), 37.04}});
  auto data = HistoryData::Read(*archive, {}, kFrameBudget, rule);
  ASSERT_EQ(data.error, std::nullopt);
  struct Want {
    const char* start;
    long long frames;
    std::optional<double> elevation;
  };
  const auto check = [&](const std::vector<Want>& want, const char* name) {
    const std::vector<HistoryPass>& got = data.value.Passes();
    ASSERT_EQ(got.size(), want.size()) << name;
    for (std::size_t i = 0; i < want.size(); ++i) {
      EXPECT_EQ(got[i].start, Utc(want[i].start)) << name << ", pass " << i;
      EXPECT_EQ(got[i].frames, want[i].frames) << name << ", pass " << i;
      EXPECT_EQ(got[i].max_elevation, want[i].elevation) << name << ", pass " << i;
    }
  };
  // Missed passes have 0 frames and the elevation from the rule. Heard passes the rule does not
  // predict have none. The predicted 08:00 pass keeps its first frame's start, not 07:59.
  check({{"2017-05-07T08:00:00", 4, 61.25},
         {"2017-05-07T09:35:00", 2, {}},
         {"2017-05-07T11:00:00", 0, 4.5},
         {"2017-05-07T12:40:00", 0, 37.04},
         {"2017-05-07T23:55:00", 3, {}}},
        "all");
  // Only predicted passes are counted, so the two unpredicted heard passes do not appear.
  EXPECT_EQ(data.value.HeardText(), "1 of 3 passes heard");
  // A missed pass takes its length from the prediction (12:00) and leaves both voltages empty. The
  // elevation is shown with one decimal and the given separator: 37.04 gives "37,0".
  EXPECT_EQ(PassRow(data.value.Passes()[3], kBatteryVoltage, ","),
            (HistoryPassRow{"2017-05-07 12:40:00", "12:00", "0", "", "", "37,0"}));
  EXPECT_EQ(PassRow(data.value.Passes()[0], kBatteryVoltage, ".").elevation, "61.3");

  // The 4.5° prediction drops out, while heard passes without an elevation stay.
  data.value.SetMinElevation(10);
  check({{"2017-05-07T08:00:00", 4, 61.25},
         {"2017-05-07T09:35:00", 2, {}},
         {"2017-05-07T12:40:00", 0, 37.04},
         {"2017-05-07T23:55:00", 3, {}}},
        "above 10 degrees");
  EXPECT_EQ(data.value.HeardText(), "1 of 2 passes above 10° heard");
  // A point of the last pass is still its pass in the list.
  EXPECT_EQ(data.value.PassFrom(Utc("2017-05-08T00:00:00")), 3u);

  // 09:00 to 12:00 holds the heard 09:35 pass and the missed 11:00 one. The 12:40 prediction lies
  // outside.
  const auto day = HistoryData::Read(
      *archive, {Utc("2017-05-07T09:00:00"), Utc("2017-05-07T12:00:00")}, kFrameBudget, rule);
  EXPECT_EQ(day.value.Passes().size(), 2u) << "the missed pass within the period only";
  EXPECT_EQ(day.value.HeardText(), "0 of 1 passes heard");
  // With no rule nothing is predicted, and the text is empty.
  EXPECT_EQ(HistoryData::Read(*archive, {}).value.HeardText(), "") << "nothing predicted";
}

TEST(HistoryData, ListsThePassesOfThePeriodAsTheGridWritesThem) {
  const TempFolder folder;
  const auto archive = ThreePasses(folder);
  struct Row {
    const char* name;
    TimeRange range;
    std::vector<HistoryPassRow> want;
  };
  // Cutting the range cuts the passes. From midnight the last pass keeps 00:00 and 00:05 (2
  // frames, 5:00). From 08:00:30 the first keeps 3 frames. Up to 09:35:01 the second keeps only
  // its 09:35:00 frame.
  const Row rows[] = {
      {"all",
       {},
       {{"2017-05-07 08:00:00", "1:30", "4", "5.40", "9.43", ""},
        {"2017-05-07 09:35:00", "1:00", "2", "9.43", "9.43", ""},
        {"2017-05-07 23:55:00", "10:00", "3", "5.40", "9.43", ""}}},
      {"a pass cut at midnight",
       {Utc("2017-05-08T00:00:00"), {}},
       {{"2017-05-08 00:00:00", "5:00", "2", "5.40", "9.43", ""}}},
      {"cut at both ends",
       {Utc("2017-05-07T08:00:30"), Utc("2017-05-07T09:35:01")},
       {{"2017-05-07 08:00:30", "1:00", "3", "5.40", "9.43", ""},
        {"2017-05-07 09:35:00", "0:00", "1", "9.43", "9.43", ""}}},
      {"nothing", {Utc("2017-05-07T10:00:00"), Utc("2017-05-07T11:00:00")}, {}},
  };
  for (const Row& row : rows) {
    const auto data = HistoryData::Read(*archive, row.range);
    ASSERT_EQ(data.error, std::nullopt) << row.name;
    std::vector<HistoryPassRow> got;
    for (const HistoryPass& pass : data.value.Passes()) {
      got.push_back(PassRow(pass, kBatteryVoltage, "."));
    }
    EXPECT_EQ(got, row.want) << row.name;
  }

  const auto all = HistoryData::Read(*archive, {});
  // The range ends one second past the pass's last frame, so that frame falls inside it.
  const auto passes =
      archive->Passes({all.value.Passes()[1].start, all.value.Passes()[1].end + seconds{1}});
  ASSERT_EQ(passes.value.size(), 1u);
  // File sources are shown by file name alone, and the TNC source as it was stored.
  EXPECT_EQ(SourcesText(passes.value[0].sources), "a.kss, tnc 127.0.0.1:8001");

  struct PointRow {
    const char* name;
    const char* first;
    const char* last;
    PassNumbers want;
  };
  // Pass numbers count from 1: the first and last pass touched by the span from a point's first to
  // its last time.
  const PointRow points[] = {
      {"a frame", "2017-05-07T09:35:00", "2017-05-07T09:35:00", {2, 2}},
      {"a column over two passes", "2017-05-07T08:00:30", "2017-05-07T09:35:00", {1, 2}},
      {"over all three", "2017-05-07T08:00:00", "2017-05-08T00:05:00", {1, 3}},
  };
  for (const PointRow& row : points) {
    HistoryPoint point;
    point.first = Utc(row.first);
    point.last = Utc(row.last);
    const PassNumbers got = PassNumbersOf(all.value, point);
    EXPECT_EQ(got.first, row.want.first) << row.name;
    EXPECT_EQ(got.last, row.want.last) << row.name;
  }
}

TEST(HistoryTexts, DurationsAndSources) {
  // Under an hour m:ss, from 3600 s on h:mm:ss.
  const std::pair<int, const char*> durations[] = {
      {0, "0:00"}, {90, "1:30"}, {3599, "59:59"}, {3600, "1:00:00"}, {3725, "1:02:05"}};
  for (const auto& [duration, want] : durations) {
    EXPECT_EQ(DurationText(seconds{duration}), want) << duration;
  }
  EXPECT_EQ(SourcesText({"/home/station/logs/pass 1.kss", "tnc 127.0.0.1:8001", "relative.kss"}),
            "pass 1.kss, tnc 127.0.0.1:8001, relative.kss");
}

TEST(HistoryTexts, CountsAndTheHeadingOfASavedChart) {
  EXPECT_EQ(FramesInPassesText(1, 1), "1 frame in 1 pass");
  EXPECT_EQ(FramesInPassesText(120, 3), "120 frames in 3 passes");
  const TimeSpan november{
      static_cast<double>(Utc("2026-11-01T00:00:00").time_since_epoch().count()),
      static_cast<double>(Utc("2026-12-01T00:00:00").time_since_epoch().count())};
  // The heading ends the period one second before 12-01, and with an empty station the station
  // part is left out.
  EXPECT_EQ(HistoryChartHeading({kBatteryVoltage, kAntennaDeploy}, november, "DL0ZRV"),
            "Batt Voltage (V), Antenna deploy \u00B7 2026-11-01 00:00:00 to 2026-11-30 23:59:59 "
            "UTC \u00B7 station DL0ZRV");
  EXPECT_EQ(HistoryChartHeading({kBatteryCurrent}, november, ""),
            "Batt Current (mA) \u00B7 2026-11-01 00:00:00 to 2026-11-30 23:59:59 UTC");
}

TEST(HistoryTexts, TheReadoutTellsTimeValuesAndPass) {
  HistoryPoint frame;
  frame.first = frame.last = Utc("2017-05-07T08:00:30");
  frame.frames = 1;
  // Values are min, max and mean. A single frame shows one value, while a column shows its range
  // and mean. Antenna deploy is shown as state words with no mean, and one pass number is written
  // as "pass", not "passes".
  frame.values[0] = {5.4, 5.4, 5.4};
  frame.values[1] = {289.53, 289.53, 289.53};
  HistoryPoint column;
  column.first = Utc("2017-05-07T23:55:00");
  column.last = Utc("2017-05-08T00:05:00");
  column.frames = 3;
  column.values[0] = {5.4, 9.43, 7};
  column.values[1] = {254, 255, 254.5};
  struct Row {
    const char* name;
    const HistoryPoint& point;
    std::vector<int> channels;
    PassNumbers passes;
    const char* want;
  };
  const Row rows[] = {
      {"a frame",
       frame,
       {kBatteryVoltage, kBatteryCurrent},
       {3, 3},
       "2017-05-07 08:00:30 UTC\nBatt Voltage: 5,40 V\nBatt Current: 289,53 mA\npass 3"},
      {"a column",
       column,
       {kBatteryVoltage, kAntennaDeploy},
       {3, 4},
       "2017-05-07 23:55:00 – 2017-05-08 00:05:00 UTC\nBatt Voltage: 5,40 to 9,43 V, mean "
       "7,00\nAntenna deploy: ERR to OPEN\npasses 3 to 4"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(HistoryReadoutText(row.point, row.channels, row.passes, ","), row.want) << row.name;
  }
}

// Frames the plain way, to hold the summaries to.
std::vector<HistorySample> EveryFrame(const Archive& archive, const std::vector<int>& channels) {
  // Each frame becomes a sample of its own: start and end at its time, count 1, and min, max and
  // mean all equal.
  std::vector<HistorySample> samples;
  archive.ForEachFrame({}, [&](const ArchivedFrame& frame) {
    HistorySample& sample = samples.emplace_back(HistorySample{*frame.utc, *frame.utc, 1, {}});
    for (std::size_t i = 0; i < channels.size(); ++i) {
      // payload_byte counts from 1, hence the -1 when indexing raw_bytes.
      const int byte = kChannels[channels[i]].payload_byte;
      const double value = ShownValue(channels[i], frame.raw_bytes[byte - 1]);
      sample.values[i] = {value, value, value};
    }
  });
  return samples;
}

// Some 130 generated passes over eight days, viewed as a user would zoom and
// pan, with few enough frames read at once that each reading is used: where
// its summaries fit the columns, each gives the columns the frames give.
TEST(HistoryData, EveryReadingGivesTheColumnsTheFramesGive) {
  const TempFolder folder;
  {
    std::ofstream log(folder / "passes.kss", std::ios::binary);
    // A fixed seed makes the same 16,000 frames every run.
    WriteSampleLog(log, {.frames = 16'000, .seed = 5});
  }
  const auto archive = testing::OpenForWriting(folder / "archive.sqlite");
  ASSERT_TRUE(ImportLog(*archive, folder / "passes.kss").Kept());
  const std::vector<int> channels{kBatteryVoltage, kBatteryCurrent};
  const std::vector<HistorySample> frames = EveryFrame(*archive, channels);

  auto data = HistoryData::Read(*archive, {}, /*frame_budget=*/3000);
  ASSERT_EQ(data.error, std::nullopt);
  constexpr double kDay = 86400;
  constexpr double kHour = 3600;
  // day0 is the UTC midnight at or before the first frame, and days rounds up so that all covers
  // the last frame.
  const double day0 =
      std::floor(static_cast<double>(frames.front().start.time_since_epoch().count()) / kDay) *
      kDay;
  const int days = static_cast<int>(
      std::ceil((static_cast<double>(frames.back().end.time_since_epoch().count()) - day0) / kDay));
  const auto days_from = [day0](double from, double to) -> TimeSpan {
    return {day0 + from * kDay, day0 + to * kDay};
  };
  const TimeSpan all = days_from(0, days);
  struct Step {
    const char* name;
    TimeSpan view;
    int columns;
    HistoryLevel want;
  };
  // 96 columns a day is a quarter hour each, and 288 is five minutes. The steps run in order on
  // one data, so each step starts from what the ones before it read.
  const Step steps[] = {
      {"a column a day: segments", all, days, HistoryLevel::kSegments},
      {"quarter hours: buckets", all, days * 96, HistoryLevel::kBuckets},
      {"two days of them: the same buckets", days_from(1, 3), 2 * 96, HistoryLevel::kBuckets},
      {"one day: its frames", days_from(2, 3), 96, HistoryLevel::kFrames},
      {"three hours later: and those that came into view",
       {day0 + 2 * kDay + 3 * kHour, day0 + 3 * kDay + 3 * kHour},
       96,
       HistoryLevel::kFrames},
      {"four days later", days_from(6, 7), 960, HistoryLevel::kFrames},
      {"three days of buckets", days_from(0, 3), 3 * 96, HistoryLevel::kBuckets},
      {"and three days on", days_from(3, 6), 3 * 96, HistoryLevel::kBuckets},
      {"five minutes a column", all, days * 288, HistoryLevel::kBuckets},
  };
  for (const Step& step : steps) {
    const auto samples = data.value.SamplesFor(*archive, channels, step.view, step.columns);
    ASSERT_EQ(samples.error, std::nullopt) << step.name;
    // Level reports the level the call just used.
    EXPECT_EQ(data.value.Level(), step.want) << step.name;
    const auto got = HistoryPoints(samples.value, step.view, step.columns);
    const auto want = HistoryPoints(frames, step.view, step.columns);
    ASSERT_EQ(got.size(), want.size()) << step.name;
    for (std::size_t i = 0; i < want.size(); ++i) {
      EXPECT_EQ(got[i].time, want[i].time) << step.name << ", point " << i;
      EXPECT_EQ(got[i].first, want[i].first) << step.name << ", point " << i;
      EXPECT_EQ(got[i].last, want[i].last) << step.name << ", point " << i;
      EXPECT_EQ(got[i].starts_line, want[i].starts_line) << step.name << ", point " << i;
      for (std::size_t c = 0; c < channels.size(); ++c) {
        EXPECT_EQ(got[i].values[c].min, want[i].values[c].min) << step.name << ", point " << i;
        EXPECT_EQ(got[i].values[c].max, want[i].values[c].max) << step.name << ", point " << i;
        // Means are compared with a tolerance, since summaries and raw frames sum in different
        // orders.
        EXPECT_NEAR(got[i].values[c].mean, want[i].values[c].mean, 1e-9)
            << step.name << ", point " << i;
      }
    }
  }
}

// A month of passes, imported as a station would: a log a day.
std::unique_ptr<Archive> AMonthOfPasses(const TempFolder& folder) {
  auto archive = testing::OpenForWriting(folder / "archive.sqlite");
  for (const auto& log : testing::WriteMonthOfPasses(folder.path())) {
    EXPECT_TRUE(ImportLog(*archive, log).Kept()) << log;
  }
  return archive;
}

// A drawing depends only on the period, the channels and the width: zooms,
// pans and channel changes on the way to it leave no trace. Each frame lies
// within its column's band, and each edge of a band is the value of a frame
// no further from the column than one summary reaches.
TEST(HistoryData, ADrawingIsTheSameWhateverLedToIt) {
  const TempFolder folder;
  const auto archive = AMonthOfPasses(folder);
  // November 2026, with the end exclusive.
  const TimeRange range{Utc("2026-11-01T00:00:00"), Utc("2026-12-01T00:00:00")};
  constexpr long long kBudget = 3000;
  constexpr int kColumns = 700;
  auto walked = HistoryData::Read(*archive, range, kBudget);
  ASSERT_EQ(walked.error, std::nullopt);
  const TimeSpan whole = PeriodSpan(range, walked.value.Times(), range.to.value());
  const std::vector<std::vector<int>> channel_choices = {
      {kBatteryVoltage}, {kBatteryVoltage, kBatteryCurrent}, {kBatteryCurrent, kBatteryVoltage}};
  const std::vector<HistorySample> frames =
      EveryFrame(*archive, {kBatteryVoltage, kBatteryCurrent});

  // The chart's zoom and pan, on the period's seconds.
  const ViewBounds bounds{.whole = {whole.from, whole.to}, .narrowest = kNarrowestViewSeconds};
  const auto as_seconds = [](AxisSpan span) { return TimeSpan{span.lower, span.upper}; };
  std::mt19937 random(24);
  TimeSpan view = whole;
  std::vector<int> channels = channel_choices[0];
  // Sixty steps with a fixed seed. Each step zooms by a factor of 0.2 to 1.19, zooms by 1.5 to
  // 5.49, pans by −1 to 0.99 of the view's width, or changes the channels.
  for (int step = 0; step < 60; ++step) {
    const double centre = view.from + view.Width() * (random() % 1000) / 1000.0;
    switch (random() % 4) {
      case 0:
        view = as_seconds(
            ZoomAround({view.from, view.to}, centre, 0.2 + (random() % 100) / 100.0, bounds));
        break;
      case 1:
        view = as_seconds(
            ZoomAround({view.from, view.to}, centre, 1.5 + (random() % 400) / 100.0, bounds));
        break;
      case 2:
        view = as_seconds(PanBy({view.from, view.to}, view.Width() * ((random() % 200) / 100.0 - 1),
                                bounds.whole));
        break;
      default:
        channels = channel_choices[random() % channel_choices.size()];
    }
    const std::string where = "step " + std::to_string(step) + ", view " +
                              std::to_string(view.from) + " to " + std::to_string(view.to);
    // walked carries the state of every earlier step, while direct_data is read fresh for the same
    // view. Equal points show that the way to a view leaves no trace.
    const auto path = walked.value.SamplesFor(*archive, channels, view, kColumns);
    ASSERT_EQ(path.error, std::nullopt) << where;
    const std::vector<HistoryPoint> got = HistoryPoints(path.value, view, kColumns);
    // Taken right after walked's call, before the fresh read.
    const HistoryLevel level = walked.value.Level();
    auto direct_data = HistoryData::Read(*archive, range, kBudget);
    const auto direct = direct_data.value.SamplesFor(*archive, channels, view, kColumns);
    ASSERT_EQ(direct.error, std::nullopt) << where;
    const std::vector<HistoryPoint> want = HistoryPoints(direct.value, view, kColumns);
    ASSERT_EQ(got.size(), want.size()) << where;
    for (std::size_t i = 0; i < want.size(); ++i) {
      ASSERT_EQ(got[i].time, want[i].time) << where << ", point " << i;
      ASSERT_EQ(got[i].first, want[i].first) << where << ", point " << i;
      ASSERT_EQ(got[i].last, want[i].last) << where << ", point " << i;
      ASSERT_EQ(got[i].starts_line, want[i].starts_line) << where << ", point " << i;
      for (std::size_t c = 0; c < channels.size(); ++c) {
        ASSERT_EQ(got[i].values[c].min, want[i].values[c].min) << where << ", point " << i;
        ASSERT_EQ(got[i].values[c].max, want[i].values[c].max) << where << ", point " << i;
      }
    }

    const double width = view.Width() / kColumns;
    // How far one summary reaches past its column, in seconds: none for frames, five minutes for
    // buckets and a day for segments.
    const double reach = level == HistoryLevel::kFrames    ? 0
                         : level == HistoryLevel::kBuckets ? 300
                                                           : 86400;
    const auto time_of = [](const HistorySample& frame) {
      return static_cast<double>(frame.start.time_since_epoch().count());
    };
    const auto value_of = [&](const HistorySample& frame, int channel) {
      // Voltage is index 0 and current index 1, the order EveryFrame was given.
      return frame.values[channel == kBatteryVoltage ? 0 : 1].min;
    };
    // The binary searches need frames in time order.
    const auto frames_within = [&](double from, double to) {
      const auto first = std::ranges::lower_bound(frames, from, {}, time_of);
      return std::ranges::subrange(first,
                                   std::ranges::upper_bound(first, frames.end(), to, {}, time_of));
    };
    // Lone frames are points at their own times; else a column is a point at its middle.
    const auto in_view = frames_within(view.from, view.to);
    // Lone frames are keyed by their exact time, otherwise by column index. For example, with a
    // view of 0 to 7000 s over 700 columns the width is 10, so a frame at 25 s has key 2.
    const bool lone = level == HistoryLevel::kFrames && std::ranges::distance(in_view) <= kColumns;
    const auto key_of = [&](double time) {
      return lone ? time : std::floor((time - view.from) / width);
    };
    std::map<double, const HistoryPoint*> point_at;
    for (const HistoryPoint& point : got) point_at[key_of(point.time)] = &point;
    for (const HistorySample& frame : in_view) {
      const double time = time_of(frame);
      // A frame exactly at view.to is within upper_bound's range but belongs to no column.
      if (time >= view.to) continue;
      const auto point = point_at.find(key_of(time));
      ASSERT_NE(point, point_at.end()) << where << ": no point for the frame at " << time;
      for (std::size_t c = 0; c < channels.size(); ++c) {
        ASSERT_LE(point->second->values[c].min, value_of(frame, channels[c]))
            << where << " at " << time;
        ASSERT_GE(point->second->values[c].max, value_of(frame, channels[c]))
            << where << " at " << time;
      }
    }
    for (const HistoryPoint& point : got) {
      const double column_from = view.from + std::floor((point.time - view.from) / width) * width;
      // One extra second each side covers whole-second frame times against fractional column
      // edges.
      const auto near = frames_within(column_from - reach - 1, column_from + width + reach + 1);
      for (std::size_t c = 0; c < channels.size(); ++c) {
        for (const double edge : {point.values[c].min, point.values[c].max}) {
          ASSERT_TRUE(std::ranges::any_of(
              near,
              [&](const HistorySample& frame) { return value_of(frame, channels[c]) == edge; }))
              << where << ": edge " << edge << " at " << point.time;
        }
      }
    }
  }
}

}  // namespace
}  // namespace zarvo
