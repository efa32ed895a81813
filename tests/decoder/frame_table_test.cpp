#include "decoder/frame_table.h"

#include <gtest/gtest.h>

namespace zarvo {
namespace {

// Payload text whose byte i + 1 is `bytes[i]`, 80 characters.
std::string PayloadText(const std::array<int, kPayloadByteCount>& bytes) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string text;
  for (int byte : bytes) {
    text += kDigits[byte / 16];
    text += kDigits[byte % 16];
  }
  return text;
}

TEST(StoreFrame, DecodesChannelsClockPayloadAndStamp) {
  std::array<int, kPayloadByteCount> bytes{};
  for (int i = 0; i < kPayloadByteCount; ++i) bytes[i] = 100 + i;
  bytes[1] = 5, bytes[2] = 4, bytes[3] = 3, bytes[4] = 2, bytes[5] = 1, bytes[6] = 17;
  const std::string payload = PayloadText(bytes) + "\r";

  FrameTable table;
  EXPECT_EQ(table.StoreFrame(payload, "2017-05-07 08:47:28"), 1);

  ASSERT_EQ(table.FrameCount(), 1);
  const FrameRecord& record = table.Frames(1);
  EXPECT_EQ(record.Stamp(), "2017-05-07 08:47:28");
  EXPECT_EQ(record.Payload, payload);
  EXPECT_EQ(record.ObcTime, "2017/01/02 03:04:05");
  for (const Channel& channel : kChannels) {
    const double want = channel.payload_byte == 0
                            ? 0.0
                            : Convert(channel.conversion, bytes[channel.payload_byte - 1]);
    EXPECT_EQ(record.Value[channel.number], want) << channel.name;
  }
}

TEST(FrameTable, ResetKeepsRecordsBeyondTheNewCount) {
  FrameTable table;
  for (int i = 1; i <= 5; ++i) table.StoreFrame("01", "2017-01-01 00:00:0" + std::to_string(i));
  table.Reset();
  for (int i = 0; i < 3; ++i) table.StoreFrame("02", "");

  EXPECT_EQ(table.FrameCount(), 3);
  EXPECT_EQ(table.Frames(3).Value[0], 2);
  EXPECT_EQ(table.Frames(4).Value[0], 1);
  EXPECT_EQ(table.Frames(5).Stamp(), "2017-01-01 00:00:05");
  EXPECT_TRUE(table.Frames(0).Payload.empty());
  EXPECT_TRUE(table.Frames(1001).Payload.empty());
}

TEST(FrameTable, RefusesFramesThatDoNotFit) {
  FrameTable table;
  for (int i = 0; i < FrameTable::kCapacity; ++i) ASSERT_EQ(table.StoreFrame("01", ""), i + 1);
  EXPECT_EQ(table.StoreFrame("FF", ""), 0);
  EXPECT_EQ(table.FrameCount(), FrameTable::kCapacity);
  EXPECT_EQ(table.Frames(FrameTable::kCapacity).Value[0], 1);
}

}  // namespace
}  // namespace zarvo
