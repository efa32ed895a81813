/*
 * Tests reading UTC times in two forms, the stamp written in a log and a time given on the command
 * line, and writing a time as a stamp, as ISO text and as a file-name part.
 */
#include "decoder/utc_time.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace zarvo {
namespace {

// Seconds since 1970 written by hand (date -u -d ... +%s).
TEST(UtcTime, ReadsStampsAndArguments) {
  // An empty optional means the text must be rejected in that form.
  struct Case {
    std::string text;
    std::optional<long long> stamp;     // as a log's stamp
    std::optional<long long> argument;  // as a command-line time
  };
  // A stamp uses a space and may be followed by other text. An argument also accepts a T and one
  // upper-case Z. A date alone is midnight: 1494146400 − 1494115200 = 31200 s = 8 h 40 min.
  // Impossible dates, hour 24, minute 60 and fields that are not two digits fail in both forms.
  const Case cases[] = {
      {"2017-05-07 08:40:00", 1494146400, 1494146400},
      {"2017-05-07 08:40:00 UTC dl1abc", 1494146400, std::nullopt},
      {"2017-05-07T08:40:00", std::nullopt, 1494146400},
      {"2017-05-07T08:40:00Z", std::nullopt, 1494146400},
      {"2017-05-07 08:40:00Z", 1494146400, std::nullopt},
      {"2017-05-07T08:40:00z", std::nullopt, std::nullopt},
      {"2017-05-07T08:40:00ZZ", std::nullopt, std::nullopt},
      {"2024-02-30T00:00:00Z", std::nullopt, std::nullopt},
      {"2017-05-07", std::nullopt, 1494115200},
      {"2024-02-29 23:59:59", 1709251199, 1709251199},
      {"2023-02-29 00:00:00", std::nullopt, std::nullopt},
      {"2017-13-01 00:00:00", std::nullopt, std::nullopt},
      {"2017-05-07 24:00:00", std::nullopt, std::nullopt},
      {"2017-05-07 08:60:00", std::nullopt, std::nullopt},
      {"2017-05-07 08:40", std::nullopt, std::nullopt},
      {"2017-5-07 08:40:00", std::nullopt, std::nullopt},
      {"", std::nullopt, std::nullopt},
      {"2017-05-07 08:40:0x", std::nullopt, std::nullopt},
  };
  // Turns a parsed time into whole seconds so it compares with the table, and a failure stays
  // nullopt.
  const auto seconds = [](std::optional<UtcSeconds> time) -> std::optional<long long> {
    if (!time) return std::nullopt;
    return time->time_since_epoch().count();
  };
  for (const Case& row : cases) {
    EXPECT_EQ(seconds(StampUtc(row.text)), row.stamp) << row.text;
    EXPECT_EQ(seconds(ParseUtcArgument(row.text)), row.argument) << row.text;
  }
}

TEST(UtcTime, WritesTheThreeForms) {
  // 1709251199 is the last second of a leap day, which is written in all three forms.
  const UtcSeconds time{std::chrono::seconds{1709251199}};
  EXPECT_EQ(UtcStampText(time), "2024-02-29 23:59:59");
  EXPECT_EQ(UtcIsoText(time), "2024-02-29T23:59:59Z");
  EXPECT_EQ(UtcFileNameText(time), "20240229-235959");
}

}  // namespace
}  // namespace zarvo
