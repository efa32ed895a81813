/*
 * Tests how FrameTable stores decoded frames. StoreFrame turns a payload text into channel values,
 * OBC time and a stamp, and returns the frame's number counted from 1; Frames(n) reads the record
 * by that number. Reset starts the count again without clearing older records, and a full table
 * refuses further frames. After Reset(TableKeeps::kNewestFrames), numbers keep rising while the
 * oldest records give way.
 */
#include "decoder/frame_table.h"

#include <gtest/gtest.h>

#include "decoder/display_format.h"
#include "support/two_payloads.h"

namespace zarvo {
namespace {

// Each of the two payloads, whose grid texts were written out by hand.
TEST(StoreFrame, DecodesChannelsClockPayloadAndStamp) {
  // References into testing::kTwoPayloads, which outlives the loop.
  const struct {
    const testing::HandCheckedPayload& payload;
    const char* obc_time;
  } cases[] = {
      {testing::kTwoPayloads[0], "2017/01/02 03:04:05"},
      {testing::kTwoPayloads[1], "2026/12/31 23:58:59"},
  };
  for (const auto& row : cases) {
    // Start 18 skips the opening FEND, the type byte and the 16 header bytes. Length size-19 also
    // leaves out the last byte, the closing FEND.
    const std::string log = testing::KissLogBuilder().Telemetry(row.payload.bytes).bytes();
    // The frame's text after the type byte and the 16 header bytes.
    const std::string payload = log.substr(2 + 16, log.size() - 3 - 16);

    FrameTable table;
    // The first frame stored gets number 1.
    EXPECT_EQ(table.StoreFrame(payload, row.payload.stamp), 1);

    ASSERT_EQ(table.FrameCount(), 1);
    const FrameRecord& record = table.Frames(1);
    EXPECT_EQ(record.Stamp(), row.payload.stamp);
    EXPECT_EQ(record.Payload, payload);
    EXPECT_EQ(record.ObcTime, row.obc_time);
    for (const Channel& channel : kChannels) {
      // Each channel's value, formatted as the grid shows it, must equal the text written out by
      // hand.
      EXPECT_EQ(FormatChannelValue(channel.number, record.Value[channel.number]),
                row.payload.texts[channel.number])
          << channel.name;
    }
  }
}

TEST(FrameTable, ResetKeepsRecordsBeyondTheNewCount) {
  FrameTable table;
  for (int i = 1; i <= 5; ++i) table.StoreFrame("01", "2017-01-01 00:00:0" + std::to_string(i));
  // Reset only sets the count back: records 4 and 5 from before stay readable, as checked below.
  table.Reset();
  for (int i = 0; i < 3; ++i) table.StoreFrame("02", "");

  EXPECT_EQ(table.FrameCount(), 3);
  // Frame 3 was stored anew from "02", giving channel 0 the value 2; frame 4 still has the 1 from
  // "01".
  EXPECT_EQ(table.Frames(3).Value[0], 2);
  EXPECT_EQ(table.Frames(4).Value[0], 1);
  EXPECT_EQ(table.Frames(5).Stamp(), "2017-01-01 00:00:05");
  // Numbers never written, including 0 and numbers past the capacity, read as an empty record with
  // zero values.
  for (const int never_stored : {0, 6, FrameTable::kCapacity, FrameTable::kCapacity + 1}) {
    EXPECT_TRUE(table.Frames(never_stored).Payload.empty()) << never_stored;
    EXPECT_EQ(table.Frames(never_stored).Value[1], 0) << never_stored;
  }
}

TEST(FrameTable, RefusesFramesThatDoNotFit) {
  FrameTable table;
  // StoreFrame returns the new count, from 1 up to kCapacity.
  for (int i = 0; i < FrameTable::kCapacity; ++i) ASSERT_EQ(table.StoreFrame("01", ""), i + 1);
  // Once the table is full, StoreFrame returns 0 and the last record keeps its "01".
  EXPECT_EQ(table.StoreFrame("FF", ""), 0);
  EXPECT_EQ(table.FrameCount(), FrameTable::kCapacity);
  EXPECT_EQ(table.Frames(FrameTable::kCapacity).Value[0], 1);
}

// Live, the newest frames stay: the oldest give way, and every frame keeps
// the number it came with.
TEST(FrameTable, KeepsTheNewestFramesUnderTheirArrivalNumbers) {
  FrameTable table;
  table.Reset(TableKeeps::kNewestFrames);
  // The first hex digit cycles with n mod 16, so channel 0 differs between neighbouring frames.
  const auto payload = [](int n) { return std::string(1, "0123456789ABCDEF"[n % 16]) + "0"; };
  // In this mode the returned number goes on rising: 1205 frames get 1 to 1205.
  for (int n = 1; n <= 1205; ++n)
    ASSERT_EQ(table.StoreFrame(payload(n), "stamp " + std::to_string(n)), n);

  // Old frames are dropped here instead of new ones being refused, so the table never counts as
  // full.
  EXPECT_FALSE(table.IsFull());
  EXPECT_EQ(table.FrameCount(), 1205);
  // 1205 frames with 1000 kept: the first kept is 1205 - 1000 + 1 = 206.
  EXPECT_EQ(table.FirstFrame(), 206);
  EXPECT_EQ(table.Frames(1205).Stamp(), "stamp 1205");
  EXPECT_EQ(table.Frames(206).Stamp(), "stamp 206");
  EXPECT_EQ(table.Frames(1206).Stamp(), "") << "not come yet";
  EXPECT_EQ(table.Frames(1000).Stamp(), "stamp 1000");
  EXPECT_EQ(table.Frames(205).Stamp(), "") << "gave way to the newest";

  table.Reset();  // a load of logs keeps the first frames again
  EXPECT_EQ(table.FirstFrame(), 1);
  for (int n = 1; n <= 1001; ++n) table.StoreFrame(payload(n), "");
  // Back in the default mode, frame 1001 is refused and the count stops at the capacity.
  EXPECT_EQ(table.FrameCount(), 1000);
  EXPECT_TRUE(table.IsFull());
}

}  // namespace
}  // namespace zarvo
