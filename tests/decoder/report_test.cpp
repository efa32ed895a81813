/*
 * Tests PadRight and TlmReport. TlmReport turns a FrameTable and the shown channel texts into CR
 * LF lines: a title, its underline, a blank line, one "stamp | payload" line per frame, another
 * blank line, then 17 rows of the channel table in two halves.
 */
#include "decoder/report.h"

#include <gtest/gtest.h>

#include <vector>

namespace zarvo {
namespace {

using namespace std::string_literals;

// Splits on CR LF and drops anything after the last pair. The EXPECT flags text that does not end
// in CR LF.
std::vector<std::string> CrLfLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(text.substr(start, end - start));
  }
  EXPECT_EQ(start, text.size()) << "the text ends in CR LF";
  return lines;
}

TEST(PadRight, PadsButNeverCuts) {
  struct Case {
    std::string name;
    std::string text;
    std::size_t width;
    std::string want;
  };
  const Case cases[] = {
      {"pads", "V", 4, "V   "},
      {"empty", "", 3, "   "},
      {"exact", "abc", 3, "abc"},
      {"longer stays whole", "abcd", 3, "abcd"},
  };
  for (const Case& row : cases) EXPECT_EQ(PadRight(row.text, row.width), row.want) << row.name;
}

TEST(TlmReport, WritesTitleFramesAndTheShownTable) {
  FrameTable table;
  const std::string payload = std::string(80, '0').append("\r");  // the CR is part of the payload
  // The payload's own CR comes just before the report's CR LF, so that frame's line still ends in
  // "\r" after splitting.
  table.StoreFrame(payload, "2017-05-07 08:47:28");
  table.StoreFrame("FF", "2017-05-07 08:48:00 \xE4");  // 8-bit bytes pass unchanged

  std::array<std::string, kChannelCount> shown;
  shown[0] = "12.50";
  shown[1] = "-3.25";

  const std::vector<std::string> lines = CrLfLines(TlmReport(table, shown));
  // 3 title lines, 2 frame lines, 1 blank line and 17 table rows.
  ASSERT_EQ(lines.size(), 3u + 2 + 1 + 17);
  EXPECT_EQ(lines[0], "ZARVO FM Telemetry Decoder   ZARVO ground station team");
  EXPECT_EQ(lines[0].size(), 54u);
  EXPECT_EQ(lines[1], std::string(54, '='));
  EXPECT_EQ(lines[2], "");
  EXPECT_EQ(lines[3], "2017-05-07 08:47:28 | " + payload);
  EXPECT_EQ(lines[4], "2017-05-07 08:48:00 \xE4 | FF"s);
  EXPECT_EQ(lines[5], "");
  // Columns of 32, 10 and 10, the bar, then 32, 10 and 8.
  EXPECT_EQ(lines[6],
            "Status Power MCU                "
            "12.50     "
            "          "
            " |  "
            "Batt Temp 1                     "
            "-3.25     "
            "C       ");
  EXPECT_EQ(lines[22],
            "Cmd RX COMM B                   "
            "          "
            "          "
            " |  "
            "latest Cmd S/N                  "
            "          "
            "        ");
}

TEST(TlmReport, WithoutFramesHoldsTitleAndTableOnly) {
  const std::vector<std::string> lines = CrLfLines(TlmReport(FrameTable(), {}));
  ASSERT_EQ(lines.size(), 2u + 2 + 17);
  EXPECT_EQ(lines[2], "");
  EXPECT_EQ(lines[3], "");
  // Characters 32 to 41 are the first value column, blank because every shown text is empty.
  EXPECT_EQ(lines[4].substr(32, 10), std::string(10, ' '));  // no value shown yet
}

}  // namespace
}  // namespace zarvo
