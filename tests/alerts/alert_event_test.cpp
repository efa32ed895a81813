/*
 * Checks how an alert event becomes environment variables for the alert command and a JSON object
 * for the web hook, with one case for each shape of event, and checks the kinds' names and which
 * events are critical. In the expected values the channel's name and unit follow from the channel
 * number, the rest from the event's own fields.
 */
#include "alerts/alert_event.h"

#include <gtest/gtest.h>

#include "support/decimal_comma_locale.h"

namespace zarvo {
namespace {

constexpr int kBattVoltage = 3;
constexpr int kAntennaDeploy = 10;

// Dereferences the parse, so each text given must be a valid UTC argument.
UtcSeconds At(const char* text) { return *ParseUtcArgument(text); }

AlertEvent RedBattery() {
  return {.kind = AlertKind::kLimit,
          .text = "Batt Voltage red: 5.92 V below 6.00 at 06:12:04 UTC",
          .utc = At("2026-12-13T06:12:04Z"),
          .station = "N0CALL",
          .limit = LimitAlertValues{kBattVoltage, LimitState::kRed, "5.92", "red_low 6.00"},
          .pass = std::nullopt};
}

AlertEvent MissedPass() {
  return {.kind = AlertKind::kMissedPass,
          .text = "pass missed",
          .utc = At("2026-12-13T07:00:00Z"),
          .station = "N0CALL",
          .limit = std::nullopt,
          .pass = PassAlertValues{At("2026-12-13T06:50:00Z"), At("2026-12-13T07:00:00Z"), 42.25}};
}

// Environment and JSON carry the same values, and read the same in a
// locale that writes a decimal comma.
TEST(AlertEvent, EnvironmentAndJsonOfEachKind) {
  AlertEvent antenna_ok = RedBattery();
  antenna_ok.text = "Antenna deploy back within limits: OPEN";
  // A limit value that is a word and a state of normal: the state reads "ok", the value is a JSON
  // string rather than a number, and unit and limit stay as empty fields.
  antenna_ok.limit = LimitAlertValues{kAntennaDeploy, LimitState::kNormal, "OPEN", ""};
  // No station, and quotes in the text: the station stays as an empty field, and the quotes are
  // escaped in the JSON but not in the environment.
  AlertEvent silence{.kind = AlertKind::kSilence,
                     .text = "no \"TNC\"",
                     .utc = At("2026-12-13T00:00:00Z"),
                     .station = "",
                     .limit = std::nullopt,
                     .pass = std::nullopt};
  struct Case {
    const char* name;
    AlertEvent event;
    // A vector of pairs, so the order of the variables is checked as well as their values.
    std::vector<std::pair<std::string, std::string>> environment;
    std::string json;
  };
  const Case cases[] = {
      {"a red number",
       RedBattery(),
       {{"ZARVO_EVENT", "limit"},
        {"ZARVO_TEXT", "Batt Voltage red: 5.92 V below 6.00 at 06:12:04 UTC"},
        {"ZARVO_UTC", "2026-12-13T06:12:04Z"},
        {"ZARVO_STATION", "N0CALL"},
        {"ZARVO_CHANNEL", "Batt Voltage"},
        {"ZARVO_STATE", "red"},
        {"ZARVO_VALUE", "5.92"},
        {"ZARVO_UNIT", "V"},
        {"ZARVO_LIMIT", "red_low 6.00"}},
       "{\"event\":\"limit\",\"text\":\"Batt Voltage red: 5.92 V below 6.00 at 06:12:04 UTC\","
       "\"utc\":\"2026-12-13T06:12:04Z\",\"station\":\"N0CALL\",\"channel\":\"Batt Voltage\","
       "\"state\":\"red\",\"value\":5.92,\"unit\":\"V\",\"limit\":\"red_low 6.00\"}"},
      {"a word back within limits",
       antenna_ok,
       {{"ZARVO_EVENT", "limit"},
        {"ZARVO_TEXT", "Antenna deploy back within limits: OPEN"},
        {"ZARVO_UTC", "2026-12-13T06:12:04Z"},
        {"ZARVO_STATION", "N0CALL"},
        {"ZARVO_CHANNEL", "Antenna deploy"},
        {"ZARVO_STATE", "ok"},
        {"ZARVO_VALUE", "OPEN"},
        {"ZARVO_UNIT", ""},
        {"ZARVO_LIMIT", ""}},
       "{\"event\":\"limit\",\"text\":\"Antenna deploy back within limits: OPEN\","
       "\"utc\":\"2026-12-13T06:12:04Z\",\"station\":\"N0CALL\",\"channel\":\"Antenna deploy\","
       "\"state\":\"ok\",\"value\":\"OPEN\",\"unit\":\"\",\"limit\":\"\"}"},
      {"a pass",
       MissedPass(),
       {{"ZARVO_EVENT", "missed_pass"},
        {"ZARVO_TEXT", "pass missed"},
        {"ZARVO_UTC", "2026-12-13T07:00:00Z"},
        {"ZARVO_STATION", "N0CALL"},
        {"ZARVO_AOS", "2026-12-13T06:50:00Z"},
        {"ZARVO_LOS", "2026-12-13T07:00:00Z"},
        {"ZARVO_MAX_ELEVATION", "42.2"}},
       "{\"event\":\"missed_pass\",\"text\":\"pass missed\",\"utc\":\"2026-12-13T07:00:00Z\","
       "\"station\":\"N0CALL\",\"aos\":\"2026-12-13T06:50:00Z\",\"los\":\"2026-12-13T07:00:00Z\","
       "\"max_elevation\":42.2}"},
      {"a text to escape, no station",
       silence,
       {{"ZARVO_EVENT", "silence"},
        {"ZARVO_TEXT", "no \"TNC\""},
        {"ZARVO_UTC", "2026-12-13T00:00:00Z"},
        {"ZARVO_STATION", ""}},
       "{\"event\":\"silence\",\"text\":\"no \\\"TNC\\\"\",\"utc\":\"2026-12-13T00:00:00Z\","
       "\"station\":\"\"}"},
  };
  // In a locale that writes 5,92 the values must still read 5.92 and 42.2.
  const testing::DecimalCommaLocale comma;
  for (const Case& row : cases) {
    EXPECT_EQ(AlertEnvironment(row.event), row.environment) << row.name;
    EXPECT_EQ(AlertJson(row.event), row.json) << row.name;
  }
}

TEST(AlertEvent, KindNamesAndUrgency) {
  for (const AlertKind kind : kAlertKinds) {
    // Each kind's name reads back as the same kind.
    EXPECT_EQ(AlertKindNamed(AlertKindName(kind)), kind) << AlertKindName(kind);
  }
  // Names are matched exactly, so upper case is no kind.
  EXPECT_EQ(AlertKindNamed("LIMIT"), std::nullopt);
  AlertEvent yellow = RedBattery();
  yellow.limit->state = LimitState::kYellow;
  // Only a red limit and an unended silence are critical here; yellow and a missed pass are not.
  EXPECT_TRUE(RedBattery().Critical());
  EXPECT_FALSE(yellow.Critical());
  EXPECT_FALSE(MissedPass().Critical());
  AlertEvent silence = MissedPass();
  silence.kind = AlertKind::kSilence;
  EXPECT_TRUE(silence.Critical());
  silence.ended = true;  // heard again: news, not a call
  EXPECT_FALSE(silence.Critical());
}

}  // namespace
}  // namespace zarvo
