/*
 * Tests LimitTracker, CheckValue and TableChecks on frames where only one channel's payload byte
 * is set. A tracker turns each frame, either as raw bytes (Push) or as hex payload text
 * (PushPayload), into one LimitCheck per channel, made of a state and the limit key it names.
 * Values are compared as the grid rounds them, and a state shows only after `persistence` frames
 * in a row are at least that far out. TableChecks follows a FrameTable, or takes frames pushed by
 * number. It keeps each frame's checks and counts earlier frames toward persistence even after the
 * table drops them.
 */
#include "limits/limit_check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "decoder/frame_table.h"
#include "limits/table_checks.h"

namespace zarvo {
namespace {

// Indexes into kChannels for the channels these tests set.
constexpr int kBattTemp1 = 1;
constexpr int kBattVoltage = 3;
constexpr int kMainMcuSel = 8;
constexpr int kAntennaDeploy = 10;
constexpr int kStatusMainMcu = 12;

// A default LimitCheck is the normal state with no limit named; each of the others pairs a state
// with the limit it names.
constexpr LimitCheck kNormal{};
constexpr LimitCheck kRedLow{LimitState::kRed, LimitKey::kRedLow};
constexpr LimitCheck kYellowLow{LimitState::kYellow, LimitKey::kYellowLow};
constexpr LimitCheck kYellowHigh{LimitState::kYellow, LimitKey::kYellowHigh};
constexpr LimitCheck kRedHigh{LimitState::kRed, LimitKey::kRedHigh};

// A frame's payload bytes with `byte` as the channel's payload byte.
RawBytes BytesWith(int channel, int byte) {
  RawBytes raw_bytes{};
  // payload_byte counts from 1, so it is shifted to a 0-based index; every other byte stays 0.
  raw_bytes[kChannels[channel].payload_byte - 1] = static_cast<std::uint8_t>(byte);
  return raw_bytes;
}

// The payload text that decodes to `raw_bytes`.
std::string HexText(const RawBytes& raw_bytes) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string text;
  // Writes two uppercase hex digits per byte, high nibble first, so byte 138 becomes "8A".
  for (const std::uint8_t byte : raw_bytes) text += {kDigits[byte >> 4], kDigits[byte & 15]};
  return text;
}

// Only the given channel gets limits; every other channel keeps default ChannelLimits.
HealthLimits LimitsOf(int channel, const ChannelLimits& channel_limits) {
  HealthLimits limits;
  limits.channels[channel] = channel_limits;
  return limits;
}

// Battery voltage bytes chosen so that the decoded value and the value the
// grid shows lie on opposite sides of a limit: byte 139 is 6.0097.. and shows
// 6.01, byte 153 is 6.615 and shows 6.62, byte 162 is 7.0041.. and shows
// 7.00, byte 187 is 8.08499.. and shows 8.09.
const ChannelLimits kBatteryLimits{
    .red_low = 6.01, .yellow_low = 6.62, .yellow_high = 7.00, .red_high = 8.09};

TEST(LimitTracker, ComparesTheValueAsTheGridShowsIt) {
  struct Case {
    const char* name;
    int channel;
    ChannelLimits limits;
    int byte;
    LimitCheck want;
  };
  // Limits are strict: a value shown equal to a limit is still inside it. Byte 139 decodes to
  // 6.0097, which is below 6.01, but it shows as 6.01, so it is yellow and not red. Byte 162 shows
  // 7.00, equal to yellow_high, so it is normal. The word cases list the channel's decoded text:
  // antenna byte 0 is ERR, and status byte 7 is SLEEP.
  const Case cases[] = {
      {"5.97 below red_low", kBattVoltage, kBatteryLimits, 138, kRedLow},
      {"6.01 (6.0097) at red_low", kBattVoltage, kBatteryLimits, 139, kYellowLow},
      {"6.05 inside red_low", kBattVoltage, kBatteryLimits, 140, kYellowLow},
      {"6.57 below yellow_low", kBattVoltage, kBatteryLimits, 152, kYellowLow},
      {"6.62 (6.615) at yellow_low", kBattVoltage, kBatteryLimits, 153, kNormal},
      {"6.66 inside yellow_low", kBattVoltage, kBatteryLimits, 154, kNormal},
      {"6.96 inside yellow_high", kBattVoltage, kBatteryLimits, 161, kNormal},
      {"7.00 (7.0041) at yellow_high", kBattVoltage, kBatteryLimits, 162, kNormal},
      {"7.05 above yellow_high", kBattVoltage, kBatteryLimits, 163, kYellowHigh},
      {"8.04 inside red_high", kBattVoltage, kBatteryLimits, 186, kYellowHigh},
      {"8.09 (8.08499) at red_high", kBattVoltage, kBatteryLimits, 187, kYellowHigh},
      {"8.13 above red_high", kBattVoltage, kBatteryLimits, 188, kRedHigh},
      {"only red_high: 8.13 above", kBattVoltage, {.red_high = 8.09}, 188, kRedHigh},
      {"only red_high: 8.04 inside", kBattVoltage, {.red_high = 8.09}, 186, kNormal},
      {"-0.76 (-0.7647) at red_low", kBattTemp1, {.red_low = -0.76}, 21, kNormal},
      {"-2.82 below red_low", kBattTemp1, {.red_low = -0.76}, 20, kRedLow},
      {"whole number at red_high", kMainMcuSel, {.red_high = 10}, 10, kNormal},
      {"whole number above red_high", kMainMcuSel, {.red_high = 10}, 11, kRedHigh},
      {"ERR listed red",
       kAntennaDeploy,
       {.red_words = {"ERR"}},
       0,
       {LimitState::kRed, LimitKey::kRed}},
      {"OPEN not listed", kAntennaDeploy, {.red_words = {"ERR"}}, 255, kNormal},
      {"WAKE listed yellow",
       kStatusMainMcu,
       {.red_words = {"SLEEP"}, .yellow_words = {"WAKE"}},
       0,
       {LimitState::kYellow, LimitKey::kYellow}},
      {"SLEEP listed red",
       kStatusMainMcu,
       {.red_words = {"SLEEP"}, .yellow_words = {"WAKE"}},
       7,
       {LimitState::kRed, LimitKey::kRed}},
  };
  // Each case must agree across three paths: raw bytes, the same bytes as hex text, and CheckValue
  // on the converted value.
  for (const Case& row : cases) {
    LimitTracker tracker(LimitsOf(row.channel, row.limits));
    const RawBytes raw_bytes = BytesWith(row.channel, row.byte);
    EXPECT_EQ(tracker.Push(raw_bytes)[row.channel], row.want) << row.name;
    EXPECT_EQ(tracker.PushPayload(HexText(raw_bytes))[row.channel], row.want) << row.name;
    const double value = Convert(kChannels[row.channel].conversion, row.byte);
    EXPECT_EQ(CheckValue(row.limits, row.channel, value), row.want) << row.name;
  }
}

TEST(LimitTracker, AStateShowsOnlyAfterPersistenceFramesAtLeastThatFarOut) {
  struct Case {
    const char* name;
    ChannelLimits limits;
    std::vector<int> bytes;  // battery voltage, frame after frame
    std::vector<LimitCheck> want;
  };
  ChannelLimits twice = kBatteryLimits;
  twice.persistence = 2;
  ChannelLimits thrice = kBatteryLimits;
  thrice.persistence = 3;
  const ChannelLimits no_yellow_low{
      .red_low = 6.01, .yellow_high = 7.00, .red_high = 8.09, .persistence = 2};
  // With persistence 2, the frames 138, 140, 138, 138 go like this. The first red frame is alone,
  // so it is normal. The yellow frame makes two frames in a row at least yellow-far out, so it is
  // yellow. Only the fourth frame completes two reds. Yellow high then red low is yellow named on
  // the low side, the side of the latest frame. Without yellow_low, the state is yellow but it
  // names red_low.
  const Case cases[] = {
      {"red, yellow, red, red",
       twice,
       {138, 140, 138, 138},
       {kNormal, kYellowLow, kYellowLow, kRedLow}},
      {"a normal frame starts over",
       thrice,
       {188, 188, 154, 188, 188, 188},
       {kNormal, kNormal, kNormal, kNormal, kNormal, kRedHigh}},
      {"yellow high, then red low: yellow, named on the low side",
       twice,
       {163, 138},
       {kNormal, kYellowLow}},
      {"no yellow_low: the red limit the value crosses",
       no_yellow_low,
       {163, 138},
       {kNormal, {LimitState::kYellow, LimitKey::kRedLow}}},
      {"persistence 1 follows each frame",
       kBatteryLimits,
       {188, 154, 140},
       {kRedHigh, kNormal, kYellowLow}},
  };
  for (const Case& row : cases) {
    LimitTracker tracker(LimitsOf(kBattVoltage, row.limits));
    std::vector<LimitCheck> got;
    for (const int byte : row.bytes) {
      got.push_back(tracker.Push(BytesWith(kBattVoltage, byte))[kBattVoltage]);
    }
    EXPECT_EQ(got, row.want) << row.name;
  }
}

TEST(LimitTracker, ResetForgetsTheFramesBefore) {
  ChannelLimits limits = kBatteryLimits;
  limits.persistence = 2;
  LimitTracker tracker(LimitsOf(kBattVoltage, limits));
  // One red frame is counted before Reset. Afterwards, persistence 2 needs two new red frames, so
  // the first push stays normal.
  tracker.Push(BytesWith(kBattVoltage, 188));
  tracker.Reset();
  EXPECT_EQ(tracker.Push(BytesWith(kBattVoltage, 188))[kBattVoltage], kNormal);
  EXPECT_EQ(tracker.Push(BytesWith(kBattVoltage, 188))[kBattVoltage], kRedHigh);
}

TEST(TableChecks, ChecksALoadedTableAsTheTrackerSeesItsFrames) {
  ChannelLimits battery = kBatteryLimits;
  battery.persistence = 2;
  HealthLimits limits = LimitsOf(kBattVoltage, battery);
  limits.channels[kAntennaDeploy].red_words = {"ERR"};
  FrameTable table;
  // Battery voltage bytes 0x8A (138, red) and 0x8C (140, yellow); antenna
  // 0xFF (OPEN) or 0x00 (ERR).
  const std::string prefix(18, '0');
  // The 18 zeros are 9 bytes, so the battery byte is payload byte 10. Six more zero bytes put the
  // antenna at byte 17. The closing 23 zero bytes make 40 bytes in all.
  const auto payload = [&](const char* battery_byte, const char* antenna_byte) {
    return prefix + battery_byte + std::string(12, '0') + antenna_byte + std::string(46, '0');
  };
  table.StoreFrame(payload("8A", "FF"), "a");
  table.StoreFrame(payload("8C", "00"), "b");
  table.StoreFrame(payload("8A", "FF"), "c");

  TableChecks table_checks(limits);
  // Follow checks the frames stored in the table since the last call. Held then returns one
  // FrameChecks per frame the table holds.
  table_checks.Follow(table);
  const std::span<const FrameChecks> checks = table_checks.Held(table);
  ASSERT_EQ(checks.size(), 3u);
  // Frame 1 is red but alone, so it is normal. Frame 2 is yellow after a red, which makes two
  // frames at least yellow: yellow low. Frame 3 is red after a yellow, which is still yellow low.
  // ERR needs only one frame, with the default persistence.
  const std::vector<std::pair<LimitCheck, LimitCheck>> want = {
      {kNormal, kNormal},
      {kYellowLow, {LimitState::kRed, LimitKey::kRed}},
      {kYellowLow, kNormal},
  };
  for (std::size_t i = 0; i < checks.size(); ++i) {
    EXPECT_EQ(checks[i][kBattVoltage], want[i].first) << "frame " << i + 1;
    EXPECT_EQ(checks[i][kAntennaDeploy], want[i].second) << "frame " << i + 1;
    EXPECT_EQ(checks[i][kMainMcuSel], kNormal) << "frame " << i + 1;
  }
}

// A live table keeps the newest 1000 frames; each keeps its own checks, and
// those before it count for its persistence even once the table let them go.
TEST(TableChecks, FramesBeyondAThousandKeepTheirOwnChecks) {
  ChannelLimits battery = kBatteryLimits;
  battery.persistence = 3;
  const HealthLimits limits = LimitsOf(kBattVoltage, battery);
  // Runs of four frames below red_low, then three within: red at the third
  // and fourth of each run.
  const auto payload = [](int frame_number) {
    // frame_number % 7 < 4 is true for n = 1..3, then for 7..10, 14..17 and so on. With
    // persistence 3, red shows at the third and fourth frames of each four-frame run.
    return HexText(BytesWith(kBattVoltage, frame_number % 7 < 4 ? 138 : 160));
  };
  std::vector<FrameChecks> want;
  LimitTracker tracker(limits);
  // A lone tracker over all 1500 frames gives the reference checks; want[n - 1] belongs to frame
  // n.
  for (int n = 1; n <= 1500; ++n) want.push_back(tracker.PushPayload(payload(n)));

  struct Case {
    const char* name;
    int follow_every;  // 0: each frame pushed as it comes
  };
  // The frames are fed two ways. One pushes each frame with the number StoreFrame gave it. The
  // other only calls Follow every 97 frames, so catching up must work across the frames the table
  // dropped meanwhile.
  for (const Case& row : {Case{"pushed", 0}, Case{"followed in bursts", 97}}) {
    FrameTable table;
    table.Reset(TableKeeps::kNewestFrames);
    TableChecks checks(limits);
    for (int n = 1; n <= 1500; ++n) {
      const int frame_number = table.StoreFrame(payload(n), "stamp");
      if (row.follow_every == 0) checks.Push(frame_number, payload(n));
      if (row.follow_every > 0 && n % row.follow_every == 0) checks.Follow(table);
      if (n == 650 || n == 1500) {
        checks.Follow(table);
        const std::span<const FrameChecks> held = checks.Held(table);
        // Held covers exactly the frames the table still holds, from FirstFrame through the newest
        // frame n.
        ASSERT_EQ(held.size(), static_cast<std::size_t>(n - table.FirstFrame() + 1)) << row.name;
        for (int shown = table.FirstFrame(); shown <= n; ++shown) {
          ASSERT_EQ(held[shown - table.FirstFrame()], want[shown - 1])
              << row.name << ": frame " << shown << " of " << n;
        }
      }
    }
  }

  // Frames not kept by a table that keeps the first ones still count.
  FrameTable first;
  TableChecks checks(limits);
  // Frames pushed with number 0 are not in the table, yet they advance persistence. Payloads 1 to
  // 3 are all byte 138, so the third frame is already red under persistence 3.
  checks.Push(0, payload(1));
  checks.Push(0, payload(2));
  checks.Push(first.StoreFrame(payload(3), "stamp"), payload(3));
  ASSERT_EQ(checks.Held(first).size(), 1u);
  EXPECT_EQ(checks.Held(first)[0], want[2]);
}

}  // namespace
}  // namespace zarvo
