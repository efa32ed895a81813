/*
 * Tests the helpers that read a payload's hex text: parsing one number, decoding the text into
 * kPayloadByteCount bytes, reading a single byte, checking that the decoded part is hex, and
 * printing the on-board clock fields. PayloadByte must agree byte for byte with DecodePayload,
 * including short, empty and odd texts.
 */
#include "decoder/payload.h"

#include <gtest/gtest.h>

namespace zarvo {
namespace {

// HexToLong skips whitespace even between digits ("\t1\n2" gives 0x12 = 18). It stops at the first
// non-digit ("1G" gives 1) and accepts a 0x or &H prefix in either case. A value above 0x7FFFFFFF
// gives 0, while extra leading zeros do not.
TEST(HexToLong, ReadsHexTextAsTheLogReaderExpects) {
  struct Case {
    std::string text;
    std::int32_t want;
  };
  const Case cases[] = {
      {"3F", 63},
      {"3f", 63},
      {"FF", 255},
      {"0A", 10},
      {"A", 10},
      {"", 0},
      {"G1", 0},
      {"1G", 1},
      {" 5", 5},
      {"0x", 0},
      {"&H", 0},
      {"0X1f", 31},
      {"&h10", 16},
      {"\t1\n2", 18},
      {"7FFFFFFF", 0x7FFFFFFF},
      {"80000000", 0},
      {"0000000000FF", 255},
      {"\xff", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(HexToLong(c.text), c.want) << '"' << c.text << '"';
}

TEST(DecodePayload, ReadsPairsAndZeroFillsShortTexts) {
  // Byte 39 comes from characters 78 and 79, the "FE".
  const RawBytes full = DecodePayload(std::string(78, '0') + "FE" + "99");
  EXPECT_EQ(full[38], 0);
  EXPECT_EQ(full[39], 0xFE);  // characters beyond 80 are not decoded

  // 61 characters: 30 pairs, one single digit, pairs 32 to 40 read as 0.
  const RawBytes short_text = DecodePayload(std::string(60, '1') + "B");
  EXPECT_EQ(short_text[29], 0x11);
  EXPECT_EQ(short_text[30], 0x0B);
  for (int i = 31; i < kPayloadByteCount; ++i) EXPECT_EQ(short_text[i], 0) << i;

  // The text splits into pairs "1G", "0x", " z" and "A". Each pair is read as HexToLong reads it,
  // and the lone "A" gives 10.
  const RawBytes odd = DecodePayload("1G0x zA");
  EXPECT_EQ(odd[0], 1);
  EXPECT_EQ(odd[1], 0);
  EXPECT_EQ(odd[2], 0);  // " z": the blank is dropped, z is no digit
  EXPECT_EQ(odd[3], 10);
}

TEST(PayloadByte, ReadsEachByteAsDecodePayloadDoes) {
  const std::string texts[] = {
      std::string(78, '0') + "FE" + "99",
      std::string(60, '1') + "B",
      "1G0x zA",
      "",
      "7",
      "&hFF0x\t1 2zz",
  };
  for (const std::string& text : texts) {
    const RawBytes all = DecodePayload(text);
    for (int i = 0; i < kPayloadByteCount; ++i) {
      EXPECT_EQ(PayloadByte(text, i), all[i]) << '"' << text << "\" byte " << i;
    }
  }
}

TEST(IsHexPayload, LooksOnlyAtTheCharactersThatAreDecoded) {
  // 80 hex characters in both cases of letters, the full decoded length.
  const std::string zarvo = std::string(40, '0') + std::string(20, 'A') + std::string(20, 'f');
  struct Case {
    std::string name;
    std::string text;
    bool want;
  };
  // Only the first 80 characters are checked. A blank inside them fails, even though HexToLong
  // itself would skip it.
  const Case cases[] = {
      {"ZARVO payload and its CR", zarvo + "\r", true},
      {"short but hex", "0A1", true},
      {"anything after the 80th character", zarvo + "not hex", true},
      {"a blank", std::string(40, '0') + " " + std::string(39, '0'), false},
      {"another satellite's bytes", "\x03\xF0" + std::string(78, '\x80'), false},
      {"text", "Hello from another satellite, 73 de AB1CDE", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsHexPayload(c.text), c.want) << c.name;
}

TEST(ObcTimeText, WritesAtLeastTwoDigitsPerField) {
  // The clock fields are bytes 1 to 6. Each is printed at least two digits wide with no range
  // check, and the year is "20" followed by the field, so 117 prints as 20117.
  RawBytes raw{};
  raw[1] = 5;   // seconds
  raw[2] = 4;   // minutes
  raw[3] = 3;   // hours
  raw[4] = 2;   // day
  raw[5] = 1;   // month
  raw[6] = 17;  // year
  EXPECT_EQ(ObcTimeText(raw), "2017/01/02 03:04:05");
  raw[6] = 5;
  EXPECT_EQ(ObcTimeText(raw).substr(0, 4), "2005");
  raw[6] = 117;
  raw[1] = 255;
  EXPECT_EQ(ObcTimeText(raw), "20117/01/02 03:04:255");
}

}  // namespace
}  // namespace zarvo
