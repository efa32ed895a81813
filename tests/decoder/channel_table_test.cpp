/*
 * Checks the channel table and the conversions built on it. Each entry's number must equal its
 * index, and sampled payload bytes must feed exactly one channel or none. Converting and
 * formatting raw bytes at both ends of 0 to 255 must give the expected display text. Some formulas
 * are compared bit for bit with exact hexadecimal doubles.
 */
#include "decoder/channel_table.h"

#include <gtest/gtest.h>

#include "decoder/display_format.h"

namespace zarvo {
namespace {

TEST(ChannelTable, NumbersMatchPositionsAndBytesAreUsedOnce) {
  // Indexed by payload byte, so the size of kPayloadByteCount + 1 lets the highest byte number
  // serve as an index. A payload_byte of 0 is not counted.
  std::array<int, kPayloadByteCount + 1> uses{};
  for (std::size_t i = 0; i < kChannels.size(); ++i) {
    EXPECT_EQ(kChannels[i].number, static_cast<int>(i));
    if (kChannels[i].payload_byte != 0) ++uses[kChannels[i].payload_byte];
  }
  // These bytes must each feed exactly one channel; the bytes in the next list must feed none.
  for (int byte : {1, 8, 20, 22, 27, 30, 40}) EXPECT_EQ(uses[byte], 1) << "byte " << byte;
  for (int byte : {2, 3, 4, 5, 6, 7, 21, 28, 29}) EXPECT_EQ(uses[byte], 0) << "byte " << byte;
}

TEST(ChannelTable, ConversionsAtTheEndsOfTheByteRange) {
  struct Case {
    int channel;
    double byte;
    std::string shown;
  };
  // Each row is channel, raw byte and shown text. Most channels print two decimals, channel 8
  // prints an integer, and state channels print words such as OPEN, ERR or WAKE. The same byte 7
  // shows as 7.00 on channel 0 but as 7 on channel 8.
  const Case cases[] = {
      {1, 0, "-44.00"},    {2, 255, "481.00"},  {23, 0, "-44.00"},    {26, 255, "481.00"},
      {5, 0, "-822.22"},   {5, 255, "2094.44"}, {3, 255, "11.03"},    {6, 255, "208.33"},
      {7, 255, "208.33"},  {27, 255, "208.33"}, {17, 255, "1166.67"}, {19, 255, "1166.67"},
      {15, 255, "350.00"}, {13, 255, "5.25"},   {16, 255, "10.50"},   {0, 12, "12.00"},
      {8, 7, "7"},         {0, 7, "7.00"},      {10, 255, "OPEN"},    {10, 254, "ERR"},
      {10, 0, "ERR"},      {11, 255, "COM A"},  {11, 0, "COM B"},     {12, 0, "WAKE"},
      {12, 1, "SLEEP"},    {31, 0, "WAKE"},     {14, 255, "0.00"},    {21, 255, "0.00"},
      {22, 255, "0.00"},
  };
  for (const Case& c : cases) {
    const Channel& channel = kChannels[c.channel];
    // The conversion is looked up in the table and the result is formatted by channel number, so
    // both steps are tested together.
    EXPECT_EQ(FormatChannelValue(c.channel, Convert(channel.conversion, c.byte)), c.shown)
        << "channel " << c.channel << " byte " << c.byte;
  }
}

// The formulas are evaluated left to right as written: MCU and MSP current
// differ only in the order of their operations, which shows in the last bit
// for these bytes. The values are written out exactly, as hexadecimal
// floating point.
TEST(ChannelTable, FormulasAreEvaluatedLeftToRightAsWritten) {
  struct Case {
    Conversion conversion;
    double byte;
    double want;
  };
  const Case cases[] = {
      {Conversion::kMcuCurrent, 7, 0x1.6e0358ae0358bp+2},
      {Conversion::kMspCurrent, 7, 0x1.6e0358ae0358ap+2},
      {Conversion::kMcuCurrent, 9, 0x1.d696969696969p+2},
      {Conversion::kMspCurrent, 9, 0x1.d69696969696ap+2},
      {Conversion::kBatteryVoltage, 35, 0x1.8363636363637p+0},
      {Conversion::kBatteryVoltage, 37, 0x1.9986531fecb99p+0},
      {Conversion::kBatteryVoltage, 255, 0x1.60ccccccccccdp+3},
  };
  for (const Case& row : cases) {
    // EXPECT_EQ compares the doubles exactly; EXPECT_DOUBLE_EQ allows a few units in the last
    // place and would hide the difference.
    EXPECT_EQ(Convert(row.conversion, row.byte), row.want)
        << "conversion " << static_cast<int>(row.conversion) << " byte " << row.byte;
  }
}

}  // namespace
}  // namespace zarvo
