/*
 * Tests AppendCheckLine and CheckLogs. AppendCheckLine writes one TSV or JSON line per
 * out-of-limit channel in a frame. CheckLogs reads KISS logs, built in a temporary folder, in its
 * own order whatever order they are given in. It numbers every telemetry frame across the logs,
 * writes a line for each out-of-limit channel, and counts frames plus yellow and red lines. Exit
 * turns the result into a status, and a log that could not be read comes before values out of
 * limits.
 */
#include "limits/limits_check.h"

#include <gtest/gtest.h>

#include <array>
#include <sstream>
#include <string>
#include <vector>

#include "support/kiss_log_builder.h"

namespace zarvo {
namespace {

using testing::KissLogBuilder;
using testing::TempFolder;

constexpr int kBattVoltage = 3;
constexpr int kAntennaDeploy = 10;

TEST(AppendCheckLine, WritesTsvAndJson) {
  struct Case {
    const char* name;
    CheckFormat format;
    CheckLine line;
    std::string want;
  };
  const Case cases[] = {
      {"tsv",
       CheckFormat::kTsv,
       {12, "2017-05-07 08:40:55", kBattVoltage, "5.92", LimitState::kRed, "red_low 6.00"},
       "12\t2017-05-07 08:40:55\tBatt Voltage\t5.92\tred\tred_low 6.00\n"},
      {"tsv, a stamp holding a tab and a line feed",
       CheckFormat::kTsv,
       {3, "a\tb\nc", kAntennaDeploy, "ERR", LimitState::kYellow, "yellow ERR"},
       "3\ta b c\tAntenna deploy\tERR\tyellow\tyellow ERR\n"},
      {"json, a number",
       CheckFormat::kJson,
       {12, "2017-05-07 08:40:55", kBattVoltage, "5.92", LimitState::kRed, "red_low 6.00"},
       "{\"frame\":12,\"stamp\":\"2017-05-07 08:40:55\",\"channel\":\"Batt Voltage\","
       "\"value\":5.92,\"state\":\"red\",\"limit\":\"red_low 6.00\"}\n"},
      {"json, a word and a stamp to escape",
       CheckFormat::kJson,
       {7, "q\"\\\t\xE9", kAntennaDeploy, "ERR", LimitState::kRed, "red ERR"},
       "{\"frame\":7,\"stamp\":\"q\\\"\\\\\\u0009\xC3\xA9\",\"channel\":\"Antenna deploy\","
       "\"value\":\"ERR\",\"state\":\"red\",\"limit\":\"red ERR\"}\n"},
  };
  for (const Case& row : cases) {
    std::string got;
    AppendCheckLine(row.format, row.line, got);
    EXPECT_EQ(got, row.want) << row.name;
  }
}

// Payload bytes with the battery voltage and the antenna byte set.
std::array<int, kPayloadByteCount> Payload(int battery, int antenna) {
  std::array<int, kPayloadByteCount> bytes{};
  // payload_byte counts from 1, hence the -1.
  bytes[kChannels[kBattVoltage].payload_byte - 1] = battery;
  bytes[kChannels[kAntennaDeploy].payload_byte - 1] = antenna;
  return bytes;
}

HealthLimits BatteryAndAntennaLimits() {
  HealthLimits limits;
  // Only red_low and yellow_high are set, so byte 150 (6.49) is within limits and byte 187 (8.09)
  // is yellow.
  limits.channels[kBattVoltage] = {.red_low = 6.01, .yellow_high = 8.00};
  limits.channels[kAntennaDeploy].red_words = {"ERR"};
  return limits;
}

TEST(CheckLogs, NumbersEveryTelemetryFrameOfTheLogsBeyondTheTable) {
  const TempFolder folder;
  // 1000 frames within limits fill the table; the frames after it are
  // checked all the same. Battery byte 150 shows 6.49, 138 5.97, 187 8.09.
  KissLogBuilder first;
  first.Stamp("2017-05-07 08:00:00");
  // 1000 frames within limits write no lines, but the frame count still goes up by 1000.
  for (int i = 0; i < 1000; ++i) first.Telemetry(Payload(150, 255));
  first.WriteTo(folder / "a.kss");
  KissLogBuilder second;
  second.Stamp("2017-05-07 09:00:00").Telemetry(Payload(138, 255));
  second.Stamp("2017-05-07 09:00:05").Telemetry(Payload(150, 0)).Telemetry(Payload(187, 0));
  second.WriteTo(folder / "b.kss");

  std::ostringstream out;
  // Given out of order: read as every load reads them.
  const std::vector<std::string> paths = {(folder / "b.kss").string(), (folder / "a.kss").string()};
  const CheckResult result = CheckLogs(BatteryAndAntennaLimits(), paths, CheckFormat::kTsv, out);

  // Frame 1003 has both channels out, so it writes two lines in channel order. This gives one
  // yellow line and three red lines.
  EXPECT_EQ(out.str(),
            "1001\t2017-05-07 09:00:00\tBatt Voltage\t5.97\tred\tred_low 6.01\n"
            "1002\t2017-05-07 09:00:05\tAntenna deploy\tERR\tred\tred ERR\n"
            "1003\t2017-05-07 09:00:05\tBatt Voltage\t8.09\tyellow\tyellow_high 8.00\n"
            "1003\t2017-05-07 09:00:05\tAntenna deploy\tERR\tred\tred ERR\n");
  EXPECT_EQ(result.frames, 1003);
  EXPECT_EQ(result.yellow_lines, 1);
  EXPECT_EQ(result.red_lines, 3);
  ASSERT_EQ(result.reads.size(), 2u);
  EXPECT_EQ(result.reads[0].path, (folder / "a.kss").string());
  EXPECT_EQ(result.Exit(), kCheckOutOfLimits);
}

TEST(CheckLogs, ExitStatusFromWhatWasFound) {
  const TempFolder folder;
  KissLogBuilder within;
  within.Stamp("2017-05-07 08:00:00").Telemetry(Payload(150, 255));
  within.WriteTo(folder / "within.kss");
  KissLogBuilder out_of_limits;
  out_of_limits.Stamp("2017-05-07 08:00:00").Telemetry(Payload(138, 255));
  out_of_limits.WriteTo(folder / "out.kss");
  const std::string missing = (folder / "missing.kss").string();

  struct Case {
    const char* name;
    HealthLimits limits;
    std::vector<std::string> paths;
    CheckExit want;
  };
  // With no limits, the red byte is within limits. A missing log gives kCheckLogUnread even though
  // the other log is out of limits.
  const Case cases[] = {
      {"within limits",
       BatteryAndAntennaLimits(),
       {(folder / "within.kss").string()},
       kCheckInLimits},
      {"out of limits",
       BatteryAndAntennaLimits(),
       {(folder / "out.kss").string()},
       kCheckOutOfLimits},
      {"no limits set", HealthLimits{}, {(folder / "out.kss").string()}, kCheckInLimits},
      {"a log not read outweighs values out of limits",
       BatteryAndAntennaLimits(),
       {(folder / "out.kss").string(), missing},
       kCheckLogUnread},
  };
  for (const Case& row : cases) {
    std::ostringstream out;
    EXPECT_EQ(CheckLogs(row.limits, row.paths, CheckFormat::kTsv, out).Exit(), row.want)
        << row.name;
  }
}

}  // namespace
}  // namespace zarvo
