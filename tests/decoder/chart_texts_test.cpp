/*
 * Tests the texts a chart shows. FiguresOf computes the minimum, maximum, mean and latest value of
 * a series. LegendText writes a channel's name, unit and those figures with the given decimal
 * separator. ReadoutText lists, for one row, its frame number, its stamp and the value of each
 * plotted channel.
 */
#include "decoder/chart_texts.h"

#include <gtest/gtest.h>

namespace zarvo {
namespace {

TEST(ChartTexts, FiguresOverAllValues) {
  const std::vector<double> values{7.2, 7.6, 7.1, 7.5};
  const std::optional<ChannelFigures> got = FiguresOf(values);
  ASSERT_TRUE(got);
  EXPECT_EQ(got->minimum, 7.1);
  EXPECT_EQ(got->maximum, 7.6);
  EXPECT_DOUBLE_EQ(got->mean, 7.35);
  EXPECT_EQ(got->latest, 7.5);
  // No values give no figures.
  EXPECT_FALSE(FiguresOf({}));
}

TEST(ChartTexts, LegendNamesTheChannelAndItsFiguresAsTheGridWritesThem) {
  struct Row {
    int channel;
    std::vector<double> values;
    const char* separator;
    std::string want;
  };
  // State channels show words and no mean. Integer channels print whole numbers, but their mean
  // keeps two decimals. With no values, only the name and unit remain.
  const Row rows[] = {
      {3,
       {7.2, 7.6, 7.1, 7.5},
       ".",
       "Batt Voltage (V)  min 7.10  max 7.60  mean 7.35  latest 7.50"},
      {3, {7.2, 7.6}, ",", "Batt Voltage (V)  min 7,20  max 7,60  mean 7,40  latest 7,60"},
      {8, {1, 2}, ".", "Main MCU SEL  min 1  max 2  mean 1.50  latest 2"},
      {10, {0, 255, 0}, ".", "Antenna deploy  min ERR  max OPEN  latest ERR"},
      {3, {}, ".", "Batt Voltage (V)"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(LegendText({row.channel, row.values}, row.separator), row.want) << row.want;
  }
}

TEST(ChartTexts, ReadoutTellsFrameStampAndEveryPlottedValue) {
  ChartRows rows;
  rows.series = {{3, {7.0, 7.456}}, {5, {-12.5, 30}}, {11, {255, 0}}};
  rows.labels = {"08:47:28", ""};
  // A null stamp, as in row 2, leaves only the frame number on the first line.
  rows.stamps = {std::make_shared<const std::string>("2017-05-07 08:47:28"), nullptr};
  EXPECT_EQ(ReadoutText(rows, 1, "."),
            "#1  2017-05-07 08:47:28\n"
            "Batt Voltage  7.00 V\n"
            "Batt Current  -12.50 mA\n"
            "COMM System  COM A");
  EXPECT_EQ(ReadoutText(rows, 2, ","),
            "#2\n"
            "Batt Voltage  7,46 V\n"
            "Batt Current  30,00 mA\n"
            "COMM System  COM B");
  rows.stamps[1] =
      std::make_shared<const std::string>("2017-05-07 \xB0");  // 8-bit text reads as Latin-1
  const std::string text = ReadoutText(rows, 2, ".");
  // The Latin-1 byte 0xB0 comes out as the UTF-8 pair C2 B0.
  EXPECT_EQ(text.substr(0, text.find('\n')), "#2  2017-05-07 \xC2\xB0");
  rows.stamps[1] = std::make_shared<const std::string>(std::string(1 << 20, '7'));
  const std::string long_stamp = ReadoutText(rows, 2, ".");
  // A long stamp is cut to 40 characters and ends in an ellipsis.
  EXPECT_EQ(long_stamp.substr(0, long_stamp.find('\n')), "#2  " + std::string(40, '7') + "\u2026");
}

}  // namespace
}  // namespace zarvo
