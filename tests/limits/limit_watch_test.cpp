/*
 * Tests LimitWatch, which feeds payload text through the tracker and returns a LimitChange for
 * each channel whose state has changed. Each change holds the channel, the old state, the new
 * check and the decoded value. SetLimits replaces the limits mid-session and only reports where
 * the result differs from what was last told, and Reset starts all channels at normal. The file
 * also tests StampTimeOfDay, UtcTimeOfDay, BuildChartLimits and LimitSummary, using checks from a
 * LimitTracker.
 */
#include "limits/limit_watch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "limits/chart_limits.h"
#include "limits/limit_summary.h"

namespace zarvo {
namespace {

constexpr int kBattVoltage = 3;
constexpr int kAntennaDeploy = 10;

// Payload text with the battery voltage and antenna bytes set, the rest 0.
std::string Payload(int battery, int antenna = 255) {
  // 40 bytes take 80 hex digits, plus the terminator. Each snprintf writes two digits and a NUL,
  // and the next byte overwrites that NUL.
  char text[81];
  for (int i = 0; i < 40; ++i) {
    const int byte = i == kChannels[kBattVoltage].payload_byte - 1     ? battery
                     : i == kChannels[kAntennaDeploy].payload_byte - 1 ? antenna
                                                                       : 0;
    std::snprintf(text + 2 * i, 3, "%02X", byte);
  }
  return text;
}

double Battery(int byte) { return Convert(Conversion::kBatteryVoltage, byte); }

HealthLimits Limits(int persistence = 1) {
  HealthLimits limits;
  // Byte 138 shows 5.97 (red), 150 6.49 (yellow), 160 6.92 (normal).
  limits.channels[kBattVoltage] = {.red_low = 6.0, .yellow_low = 6.6, .persistence = persistence};
  limits.channels[kAntennaDeploy].red_words = {"ERR"};
  return limits;
}

TEST(LimitWatch, TellsEachChangeOfStateAfterPersistenceOnce) {
  struct Case {
    const char* name;
    int persistence;
    std::vector<std::pair<int, int>> frames;  // battery and antenna bytes
    // Per frame: the changes as "channel:from>to", joined by blanks.
    std::vector<std::string> want;
  };
  // With persistence 2, the red at frame 1 is cut off by a normal frame, so red is told only at
  // frame 4. The normal frame that follows is told at once, without waiting for persistence.
  // Antenna byte 0 is ERR, so one frame can change two channels.
  const Case cases[] = {
      {"a red frame, another, then back",
       1,
       {{160, 255}, {138, 255}, {138, 255}, {160, 255}},
       {"", "3:normal>red", "", "3:red>normal"}},
      {"persistence holds a state back; a normal frame ends it at once",
       2,
       {{138, 255}, {160, 255}, {138, 255}, {138, 255}, {160, 255}},
       {"", "", "", "3:normal>red", "3:red>normal"}},
      {"red to yellow", 1, {{138, 255}, {150, 255}}, {"3:normal>red", "3:red>yellow"}},
      {"two channels at one frame, in channel order",
       1,
       {{138, 0}},
       {"3:normal>red 10:normal>red"}},
  };
  for (const Case& row : cases) {
    LimitWatch watch(Limits(row.persistence));
    std::vector<std::string> got;
    for (const auto& [battery, antenna] : row.frames) {
      std::string text;
      for (const LimitChange& change : watch.Push(Payload(battery, antenna))) {
        if (!text.empty()) text += ' ';
        text += std::to_string(change.channel) + ":" + std::string(LimitStateName(change.from)) +
                ">" + std::string(LimitStateName(change.check.state));
      }
      got.push_back(text);
    }
    EXPECT_EQ(got, row.want) << row.name;
  }
}

TEST(LimitWatch, ChangeCarriesTheValueAndTellsItAtTheStampsTime) {
  LimitWatch watch(Limits());
  const std::vector<LimitChange> changes = watch.Push(Payload(138));
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0].value, Battery(138));
  // Going from normal to red counts as worse. LimitChangeText takes the time of day from the
  // recorded stamp.
  EXPECT_TRUE(IsWorse(changes[0]));
  EXPECT_EQ(LimitChangeText(watch.Limits(), changes[0], StampTimeOfDay("2026-12-13 06:12:04")),
            "Batt Voltage red: 5.97 V below 6.00 at 06:12:04 UTC");

  watch.Reset();
  // Reset forgets the red state, so the same red frame is told again.
  EXPECT_EQ(watch.Push(Payload(138)).size(), 1u) << "after a reset the channel was normal";
  const std::vector<LimitChange> back = watch.Push(Payload(160));
  ASSERT_EQ(back.size(), 1u);
  EXPECT_FALSE(IsWorse(back[0]));
}

// Limits read anew during a session tell only what differs from what was
// told: no second alert for a channel still out, no false "back" while the
// new persistence would count again.
TEST(LimitWatch, LimitsReadAnewTellOnlyWhatDiffersFromWhatWasTold) {
  struct Case {
    const char* name;
    HealthLimits anew;
    int next_battery;  // the byte of the frame after the new limits
    std::string want;  // its changes, as "channel:from>to"
  };
  HealthLimits yellow_only;
  yellow_only.channels[kBattVoltage] = {.yellow_low = 6.6, .persistence = 3};
  HealthLimits lower;
  lower.channels[kBattVoltage] = {.red_low = 5.5, .persistence = 3};
  // Byte 138 shows 5.97. Under yellow_low 6.6 alone it is yellow, which is told as red>yellow.
  // Under red_low 5.5 it is within, which is told as red>normal. With persistence 3 and the same
  // limits nothing new is told. With no limits the channel becomes normal without a change being
  // told.
  const Case cases[] = {
      {"still red under a longer persistence", Limits(3), 138, ""},
      {"only yellow now", yellow_only, 138, "3:red>yellow"},
      {"within the new limits", lower, 138, "3:red>normal"},
      {"the limit gone: normal, untold", HealthLimits{}, 138, ""},
      {"back within limits, as before", Limits(3), 160, "3:red>normal"},
  };
  for (const Case& row : cases) {
    LimitWatch watch(Limits());
    ASSERT_EQ(watch.Push(Payload(138)).size(), 1U) << row.name;  // battery red
    watch.SetLimits(row.anew);
    std::string got;
    for (const LimitChange& change : watch.Push(Payload(row.next_battery))) {
      // Only the battery channel is compared; antenna byte 255 is not out.
      if (change.channel != kBattVoltage) continue;
      got = std::to_string(change.channel) + ":" + std::string(LimitStateName(change.from)) + ">" +
            std::string(LimitStateName(change.check.state));
    }
    EXPECT_EQ(got, row.want) << row.name;
  }
}

TEST(StampTimeOfDay, TakesTheTimeOfAStampInTheRecordedForm) {
  // A stamp needs a valid date and a time; text after the time is allowed. Month 13, or a missing
  // date, gives an empty result.
  const std::pair<const char*, const char*> cases[] = {
      {"2026-12-13 06:12:04", "06:12:04"},
      {"2026-12-13 06:12:04 local", "06:12:04"},
      {"2026-13-13 06:12:04", ""},
      {"06:12:04", ""},
      {"", ""},
  };
  for (const auto& [stamp, want] : cases) EXPECT_EQ(StampTimeOfDay(stamp), want) << stamp;
  using namespace std::chrono;
  // The 900 ms are dropped, not rounded up, so the result is 03:04:05.
  EXPECT_EQ(UtcTimeOfDay(sys_days{year{2026} / 1 / 2} + hours{3} + minutes{4} + seconds{5} +
                         milliseconds{900}),
            "03:04:05");
}

std::vector<FrameChecks> ChecksOf(const HealthLimits& limits, const std::vector<int>& batteries) {
  LimitTracker tracker(limits);
  std::vector<FrameChecks> checks;
  for (const int battery : batteries) checks.push_back(tracker.PushPayload(Payload(battery)));
  return checks;
}

TEST(BuildChartLimits, LinesAtTheNumberLimitsAndEachRowsState) {
  const HealthLimits limits = Limits();
  const std::vector<FrameChecks> checks = ChecksOf(limits, {160, 150, 138});
  // lines holds one entry per number limit, paired with its state. states holds the battery's
  // state in each frame: normal, yellow, then red.
  const ChartLimits battery = BuildChartLimits(limits.channels[kBattVoltage], kBattVoltage, checks);
  EXPECT_EQ(battery.lines,
            (std::vector<LimitLine>{{6.0, LimitState::kRed}, {6.6, LimitState::kYellow}}));
  EXPECT_EQ(battery.states,
            (std::vector<LimitState>{LimitState::kNormal, LimitState::kYellow, LimitState::kRed}));

  const ChartLimits antenna =
      BuildChartLimits(limits.channels[kAntennaDeploy], kAntennaDeploy, checks);
  EXPECT_TRUE(antenna.lines.empty()) << "words have no line";
  EXPECT_EQ(antenna.states.size(), 3u);
  // Channel 0 has no limits, so it has neither lines nor states, and Any() is false.
  EXPECT_FALSE(BuildChartLimits(limits.channels[0], 0, checks).Any());
}

TEST(LimitSummary, NamesTheShownFramesChannelsFirstThenTheLoadsOthers) {
  HealthLimits limits = Limits();
  limits.channels[0].red_high = 100;  // never crossed: not listed
  // Frames 1-4: battery yellow, red, red, normal; antenna ERR at frame 4 only.
  LimitTracker tracker(limits);
  std::vector<FrameChecks> checks;
  for (const auto& [battery, antenna] :
       std::vector<std::pair<int, int>>{{150, 255}, {138, 255}, {138, 255}, {160, 0}}) {
    checks.push_back(tracker.PushPayload(Payload(battery, antenna)));
  }
  FrameRecord frame_3;
  frame_3.Value[kBattVoltage] = Battery(138);
  // The shown frame's out-of-limit channels come first, with the shown value and the limit it
  // crosses. Then come the other channels that are out anywhere in the load. The count reads as
  // frames out of total frames: battery is out in 3 of 4 frames, and the antenna is out in 1.
  // Channel 0 is never past 100, so it is not listed.
  EXPECT_EQ(
      LimitSummary(limits, checks, 3, frame_3, ","),
      (std::vector<LimitSummaryRow>{
          {kBattVoltage, LimitState::kRed, "red: below red_low 6,00", "3 of 4 (1 yellow, 2 red)"},
          {kAntennaDeploy, LimitState::kNormal, "within limits", "1 of 4 (red)"},
      }));
  FrameRecord frame_4;
  frame_4.Value[kBattVoltage] = Battery(160);
  const std::vector<LimitSummaryRow> at_4 = LimitSummary(limits, checks, 4, frame_4);
  ASSERT_EQ(at_4.size(), 2u);
  // At frame 4 the battery is normal and the antenna shows ERR, so the antenna row comes first.
  EXPECT_EQ(at_4[0].channel, kAntennaDeploy);
  EXPECT_EQ(at_4[0].shown, "red: ERR");
  EXPECT_TRUE(LimitSummary(limits, {}, 1, frame_4).empty()) << "no frames";
}

}  // namespace
}  // namespace zarvo
