/*
 * Tests the texts that name a crossed limit: a short form, a tooltip, and a status line that gives
 * the new state. A number limit is written the way the grid formats its channel, such as two
 * decimals for battery voltage or a whole number for Main MCU SEL, unless that format would change
 * the limit. Word limits give the word itself. The status line adds the channel name, the value
 * with its unit, the direction and the time in UTC.
 */
#include "limits/limit_texts.h"

#include <gtest/gtest.h>

#include <string>

namespace zarvo {
namespace {

constexpr int kBattVoltage = 3;
constexpr int kMainMcuSel = 8;
constexpr int kAntennaDeploy = 10;

double BatteryVoltage(int byte) { return Convert(Conversion::kBatteryVoltage, byte); }

const ChannelLimits kBattery{
    .red_low = 6.0, .yellow_low = 6.6, .yellow_high = 8.2, .red_high = 8.4};

TEST(LimitTexts, NameTheLimitAsTheGridWritesTheChannel) {
  struct Case {
    const char* name;
    int channel;
    ChannelLimits limits;
    LimitKey crossed;
    double value;
    std::string want_crossed;
    std::string want_tooltip;
  };
  // 6.005 is written in full because two decimals would change it. LimitKey::kNone gives empty
  // texts for both forms.
  const Case cases[] = {
      {"red_low", kBattVoltage, kBattery, LimitKey::kRedLow, BatteryVoltage(137), "red_low 6.00",
       "below red_low 6.00"},
      {"yellow_high", kBattVoltage, kBattery, LimitKey::kYellowHigh, BatteryVoltage(191),
       "yellow_high 8.20", "above yellow_high 8.20"},
      {"a limit the grid would round is written in full",
       kBattVoltage,
       {.red_low = 6.005},
       LimitKey::kRedLow,
       BatteryVoltage(137),
       "red_low 6.005",
       "below red_low 6.005"},
      {"whole numbers",
       kMainMcuSel,
       {.red_high = 10},
       LimitKey::kRedHigh,
       11,
       "red_high 10",
       "above red_high 10"},
      {"a word", kAntennaDeploy, {.red_words = {"ERR"}}, LimitKey::kRed, 0, "red ERR", "red: ERR"},
      {"none", kBattVoltage, kBattery, LimitKey::kNone, BatteryVoltage(150), "", ""},
  };
  for (const Case& row : cases) {
    EXPECT_EQ(CrossedLimitText(row.limits, row.channel, row.crossed, row.value), row.want_crossed)
        << row.name;
    EXPECT_EQ(LimitTooltipText(row.limits, row.channel, row.crossed, row.value), row.want_tooltip)
        << row.name;
  }
  // The last argument sets the decimal separator, so 6.00 becomes 6,00.
  EXPECT_EQ(LimitTooltipText(kBattery, kBattVoltage, LimitKey::kRedLow, BatteryVoltage(137), ","),
            "below red_low 6,00");
}

TEST(LimitStatusText, TellsTheNewStateWithValueUnitLimitAndTime) {
  struct Case {
    const char* name;
    int channel;
    ChannelLimits limits;
    LimitCheck check;
    double value;
    std::string want;
  };
  // "back within" passes a default check, whose normal state leaves out both the direction and the
  // limit. Main MCU SEL has no unit, so none follows 11.
  const Case cases[] = {
      {"red below",
       kBattVoltage,
       kBattery,
       {LimitState::kRed, LimitKey::kRedLow},
       BatteryVoltage(137),
       "Batt Voltage red: 5.92 V below 6.00 at 06:12:04 UTC"},
      {"yellow above",
       kBattVoltage,
       kBattery,
       {LimitState::kYellow, LimitKey::kYellowHigh},
       BatteryVoltage(191),
       "Batt Voltage yellow: 8.26 V above 8.20 at 06:12:04 UTC"},
      {"back within",
       kBattVoltage,
       kBattery,
       {},
       BatteryVoltage(141),
       "Batt Voltage back within limits: 6.10 V at 06:12:04 UTC"},
      {"no unit",
       kMainMcuSel,
       {.red_high = 10},
       {LimitState::kRed, LimitKey::kRedHigh},
       11,
       "Main MCU SEL red: 11 above 10 at 06:12:04 UTC"},
      {"a word",
       kAntennaDeploy,
       {.red_words = {"ERR"}},
       {LimitState::kRed, LimitKey::kRed},
       0,
       "Antenna deploy red: ERR at 06:12:04 UTC"},
  };
  for (const Case& row : cases) {
    EXPECT_EQ(LimitStatusText(row.limits, row.channel, row.check, row.value, "06:12:04"), row.want)
        << row.name;
  }
}

}  // namespace
}  // namespace zarvo
