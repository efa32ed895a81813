/*
 * Checks the numbers derived from telemetry channels. ShownValue must turn a channel's payload
 * byte into exactly the number the payload's text shows. ChannelStatsOf must sum a channel's
 * archived frames into groups by pass or by day. The second test writes four frames in one
 * ArchiveBatch, then for each case asks for one channel with a grouping, an optional time range
 * and an optional predicted-pass rule, and compares each group's start, frame count, minimum,
 * maximum and mean in order.
 */
#include "archive/channel_stats.h"

#include <gtest/gtest.h>

#include "archive_test_support.h"
#include "support/kiss_log_builder.h"
#include "support/two_payloads.h"

namespace zarvo {
namespace {

using testing::FrameText;
using testing::kTwoPayloads;
using testing::OpenForWriting;
using testing::PayloadDigits;
using testing::TempFolder;

// Indexes into kChannels and into each payload's texts, picked so the cases cover a two-decimal
// channel, a signed one and a whole-number one.
constexpr int kBatteryVoltage = 3;
constexpr int kBatteryCurrent = 5;
constexpr int kMainMcuSel = 8;

TEST(ShownValue, IsTheNumberTheGridWrites) {
  for (int channel : {kBatteryVoltage, kBatteryCurrent, kMainMcuSel}) {
    for (const auto& payload : kTwoPayloads) {
      // payload_byte is taken as counting from one, so one is subtracted for the array index.
      const int byte = payload.bytes[kChannels[channel].payload_byte - 1];
      EXPECT_EQ(ShownValue(channel, byte), std::stod(payload.texts[channel]))
          << kChannels[channel].name;
    }
  }
}

TEST(ChannelStats, SumsUpAChannelByPassAndByDay) {
  const TempFolder folder;
  const auto archive = OpenForWriting(folder / "archive.sqlite");
  ASSERT_NE(archive, nullptr);
  {
    // The two payloads, each heard in two passes: 23:50 and 23:55 on the
    // 13th make one pass, 01:00 on the 14th another, 01:10 the same one.
    ArchiveBatch batch(*archive);
    // Copies the chosen payload's bytes, puts the tag in byte 0 and adds the resulting frame text
    // under source a.kss at the given stamp.
    const auto hear = [&](int payload, const char* stamp, int tag) {
      auto bytes = kTwoPayloads[payload].bytes;
      bytes[0] = tag;  // a frame of its own each time
      batch.Add({FrameText(PayloadDigits(bytes)), stamp, "a.kss", false});
    };
    hear(0, "2026-12-13 23:50:00", 1);
    hear(1, "2026-12-13 23:55:00", 2);
    hear(1, "2026-12-14 01:00:00", 3);
    hear(1, "2026-12-14 01:10:00", 4);
    ASSERT_EQ(batch.Commit(), std::nullopt);
  }
  // Midnight starting the 13th; every start below is an offset from it, so day13 + hours{25} is
  // 01:00 on the 14th.
  const UtcSeconds day13{std::chrono::sys_days{std::chrono::year{2026} / 12 / 13}};
  using std::chrono::hours;
  using std::chrono::minutes;
  struct Case {
    const char* name;
    int channel;
    StatsGrouping grouping;
    TimeRange range;
    std::vector<ChannelStats> want;
    PassRule rule{};
  };
  // Builds a rule of one predicted pass from aos to los after day13 midnight, which the last two
  // cases group around.
  const auto predicted = [&](minutes aos, minutes los) {
    return PassRule({{day13 + aos, day13 + los, 40}});
  };
  // Battery voltage shows 5.40 and 9.43, battery current 1453.92 and -44.44,
  // Main MCU SEL 54 and 227 (tests/support/two_payloads.h).
  const Case cases[] = {
      {"by pass",
       kBatteryVoltage,
       StatsGrouping::kPass,
       {},
       {{day13 + hours{23} + minutes{50}, 2, 5.40, 9.43, (5.40 + 9.43) / 2},
        {day13 + hours{25}, 2, 9.43, 9.43, 9.43}}},
      {"by day",
       kBatteryCurrent,
       StatsGrouping::kDay,
       {},
       {{day13, 2, -44.44, 1453.92, (1453.92 - 44.44) / 2},
        {day13 + hours{24}, 2, -44.44, -44.44, -44.44}}},
      {"a whole-number channel, within a range",
       kMainMcuSel,
       StatsGrouping::kPass,
       {day13 + hours{23} + minutes{51}, day13 + hours{25} + minutes{10}},
       {{day13 + hours{23} + minutes{55}, 1, 227, 227, 227},
        {day13 + hours{25}, 1, 227, 227, 227}}},
      {"a predicted pass ends its frames' pass two minutes after its setting",
       kBatteryVoltage,
       StatsGrouping::kPass,
       {},
       {{day13 + hours{23} + minutes{50}, 1, 5.40, 5.40, 5.40},
        {day13 + hours{23} + minutes{55}, 1, 9.43, 9.43, 9.43},
        {day13 + hours{25}, 2, 9.43, 9.43, 9.43}},
       predicted(hours{23} + minutes{48}, hours{23} + minutes{52})},
      {"a predicted pass joins frames over midnight and leaves out those beside it",
       kBatteryVoltage,
       StatsGrouping::kPass,
       {},
       {{day13 + hours{23} + minutes{50}, 1, 5.40, 5.40, 5.40},
        {day13 + hours{23} + minutes{55}, 2, 9.43, 9.43, 9.43},
        {day13 + hours{25} + minutes{10}, 1, 9.43, 9.43, 9.43}},
       predicted(hours{23} + minutes{56}, hours{25} + minutes{5})},
  };
  for (const Case& row : cases) {
    // In the range case the frame at 23:50 falls before 23:51 and the one at 01:10 sits on the end
    // itself and is left out too, so each pass keeps one frame and starts at its first kept frame,
    // 23:55 and 01:00.
    const auto stats = ChannelStatsOf(*archive, row.channel, row.grouping, row.range, row.rule);
    ASSERT_EQ(stats.error, std::nullopt) << row.name;
    // Sizes are checked first so the loop below never indexes past either vector.
    ASSERT_EQ(stats.value.size(), row.want.size()) << row.name;
    for (std::size_t i = 0; i < row.want.size(); ++i) {
      const ChannelStats& got = stats.value[i];
      const ChannelStats& want = row.want[i];
      EXPECT_EQ(got.start, want.start) << row.name << ", group " << i;
      EXPECT_EQ(got.frames, want.frames) << row.name << ", group " << i;
      // EXPECT_DOUBLE_EQ allows a few units in the last place, so a mean such as (5.40 + 9.43) / 2
      // need not match bit for bit.
      EXPECT_DOUBLE_EQ(got.min, want.min) << row.name << ", group " << i;
      EXPECT_DOUBLE_EQ(got.max, want.max) << row.name << ", group " << i;
      EXPECT_DOUBLE_EQ(got.mean, want.mean) << row.name << ", group " << i;
    }
  }
}

}  // namespace
}  // namespace zarvo
