/*
 * Checks the CSV text that CsvExport builds from a FrameTable. It starts with a header line naming
 * each channel, then has one CRLF-ended line per stored frame. Fields are separated by semicolons,
 * hold what FormatChannelValue shows with the chosen decimal separator, and end with the frame's
 * stamp. FirstLine and Fields cut the text so each field can be checked by position, and the last
 * test shows that line breaks inside a stamp cannot add lines.
 */
#include "decoder/csv_export.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "decoder/display_format.h"

namespace zarvo {
namespace {

// Text before the first CRLF; if there is none, find gives npos and substr keeps the whole text.
std::string FirstLine(const std::string& text) { return text.substr(0, text.find("\r\n")); }

std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  // Empty fields are kept: "a;;b;" gives a, an empty field, b and a trailing empty field.
  for (std::size_t end; (end = line.find(';', start)) != std::string::npos; start = end + 1) {
    fields.push_back(line.substr(start, end - start));
  }
  // The rest after the last semicolon is always pushed, so a line without any semicolon is a
  // single field.
  fields.push_back(line.substr(start));
  return fields;
}

TEST(CsvExport, HeaderNamesEveryChannel) {
  // An empty table still gets the header line.
  const std::string header = FirstLine(CsvExport(FrameTable(), "."));
  EXPECT_TRUE(header.starts_with("Status Power MCU;Batt Temp 1;")) << header;
  EXPECT_TRUE(header.ends_with("Cmd RX COMM B;latest Cmd S/N;")) << header;
  // One semicolon per channel, with the header ending in one.
  EXPECT_EQ(std::ranges::count(header, ';'), kChannelCount);
}

TEST(CsvExport, OneLinePerFrameAsTheGridShowsIt) {
  // Payload bytes: 1 = 0x12 (channel 0), 10 = 0x8C (battery voltage), 15 = 7
  // (whole number), 17 = 0xFF (antenna OPEN), 18 = 0 (COM B), 19 = 0 (WAKE).
  std::string payload(80, '0');
  // Byte k, counted from 1 as above, is the hex pair at characters 2k-2 and 2k-1: byte 10 at 18,
  // byte 15 at 28, byte 17 at 32. Bytes 18 and 19 stay "00" from the fill.
  payload.replace(0, 2, "12");
  payload.replace(18, 2, "8C");
  payload.replace(28, 2, "07");
  payload.replace(32, 2, "FF");

  FrameTable table;
  // Twelve frames plus the header make the 13 lines counted below.
  for (int i = 0; i < 12; ++i) table.StoreFrame(payload, "2017-05-07 08:47:28");

  struct Case {
    std::string name;
    std::string separator;
    std::string want_first;
  };
  const Case cases[] = {
      {"point", ".", "18.00"},
      {"comma", ",", "18,00"},
  };
  for (const Case& row : cases) {
    const std::string csv = CsvExport(table, row.separator);
    // Equal CR and LF counts of 13 mean every line ends in CRLF and no bare LF slipped in.
    EXPECT_EQ(std::ranges::count(csv, '\n'), 13) << row.name;
    EXPECT_EQ(std::ranges::count(csv, '\r'), 13) << row.name;

    const std::size_t start = csv.find("\r\n") + 2;
    const std::vector<std::string> fields =
        Fields(csv.substr(start, csv.find("\r\n", start) - start));
    // A trailing semicolon after the stamp would give one field more than this.
    ASSERT_EQ(fields.size(), kChannelCount + 1u) << row.name;
    EXPECT_EQ(fields[0], row.want_first) << row.name;
    // The expected text comes from the same conversion and formatter, so this checks how the
    // separator is passed on rather than a fixed number.
    EXPECT_EQ(fields[3],
              FormatChannelValue(3, Convert(Conversion::kBatteryVoltage, 0x8C), row.separator))
        << row.name;
    EXPECT_EQ(fields[8], "7") << row.name;
    EXPECT_EQ(fields[10], "OPEN") << row.name;
    EXPECT_EQ(fields[11], "COM B") << row.name;
    EXPECT_EQ(fields[12], "WAKE") << row.name;
    EXPECT_EQ(fields[kChannelCount], "2017-05-07 08:47:28") << row.name;
  }
}

TEST(CsvExport, LineBreaksInAStampDoNotSplitTheLine) {
  FrameTable table;
  table.StoreFrame("00", "2017-05-07 08:47:28\r\n");
  const std::string csv = CsvExport(table, ".");
  EXPECT_EQ(std::ranges::count(csv, '\n'), 2);
  // The stamp's CR and LF each become a space, so the frame stays on one line and the file has
  // just two LFs.
  EXPECT_TRUE(csv.ends_with(";2017-05-07 08:47:28  \r\n"));
}

}  // namespace
}  // namespace zarvo
