/*
 * Tests BuildChartRows, which turns a FrameTable into chart rows. Each row holds one value per
 * asked channel and a time-of-day label, and the rows share their stamps with the table. When a
 * live table has dropped its oldest frames, rows map back to frame numbers. Frames are stored from
 * hex payload text.
 */
#include "decoder/chart_rows.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "decoder/chart_texts.h"

namespace zarvo {
namespace {

// Payload text whose first byte (channel 0's raw value) is `byte`.
std::string FirstByteText(int byte) {
  // Two hex digits and the NUL; callers pass 0 to 255, which i % 256 keeps to.
  char text[3];
  std::snprintf(text, sizeof text, "%02X", byte);
  return text;
}

FrameTable TableOf(int frame_count) {
  FrameTable table;
  for (int i = 1; i <= frame_count; ++i) {
    // Frame i carries i % 256, so each row's value shows which frame it came from.
    table.StoreFrame(FirstByteText(i % 256), "2017-05-07 08:47:28");
  }
  return table;
}

TEST(BuildChartRows, OneRowPerFrameAndLabelSpacing) {
  struct Row {
    int frame_count;
    int want_rows_per_label;
  };
  // RowsPerLabel gives 0 up to 40 frames, leaving the spacing to the chart. It gives 1 from 41 to
  // 59 frames, 2 from 60 to 100, and 25 at 1000.
  const Row rows[] = {
      {0, 0},  {1, 0},   {40, 0},  {41, 1},  {59, 1},  {60, 2},
      {61, 2}, {100, 2}, {140, 4}, {180, 4}, {220, 6}, {1000, 25},
  };
  for (const Row& row : rows) {
    const FrameTable table = TableOf(row.frame_count);
    const ChartRows got = BuildChartRows(table, 0);
    EXPECT_EQ(RowsPerLabel(row.frame_count), row.want_rows_per_label) << row.frame_count;
    // ASSERT ends this row before the index loop can read past a short vector.
    ASSERT_EQ(got.series[0].values.size(), static_cast<std::size_t>(row.frame_count));
    ASSERT_EQ(got.labels.size(), got.series[0].values.size());
    for (int r = 1; r <= row.frame_count; ++r) {
      EXPECT_EQ(got.series[0].values[r - 1], r % 256) << row.frame_count << " frames, row " << r;
      EXPECT_EQ(got.labels[r - 1], "08:47:28") << row.frame_count << " frames, row " << r;
    }
  }
}

// Live, once the newest frames took the place of the oldest, row 1 is the
// oldest frame held and every row keeps its frame's number.
TEST(BuildChartRows, StartAtTheOldestFrameHeld) {
  FrameTable table;
  // The table keeps the newest frames. With 1205 frames stored and 1000 rows held, the first row
  // is frame 1205 - 1000 + 1 = 206.
  table.Reset(TableKeeps::kNewestFrames);
  for (int i = 1; i <= 1205; ++i) table.StoreFrame(FirstByteText(i % 256), "");
  const ChartRows rows = BuildChartRows(table, 0);
  ASSERT_EQ(rows.RowCount(), 1000);
  EXPECT_EQ(rows.first_frame, 206);
  EXPECT_EQ(rows.FrameOfRow(1000), 1205);
  EXPECT_EQ(rows.RowOfFrame(206), 1);
  EXPECT_EQ(rows.series[0].values.front(), 206 % 256);
  EXPECT_EQ(rows.series[0].values.back(), 1205 % 256);
  // The readout numbers a row by its frame, so row 1000 reads #1205.
  EXPECT_EQ(ReadoutText(rows, 1000, ".").substr(0, 5), "#1205");
}

TEST(BuildChartRows, TakesTheChannelAsked) {
  FrameTable table;
  table.StoreFrame("0000000000000000FF", "");  // byte 9 feeds channel 2
  const ChartRows rows = BuildChartRows(table, 2);
  ASSERT_EQ(rows.series[0].values.size(), 1u);
  EXPECT_EQ(rows.series[0].values[0], table.Frames(1).Value[2]);
  EXPECT_NE(rows.series[0].values[0], 0.0);
  // A channel number one past the last gives zeros, one per frame, rather than failing.
  EXPECT_EQ(BuildChartRows(table, kChannelCount).series[0].values, std::vector<double>{0.0});
}

TEST(BuildChartRows, OneSeriesPerChannelInTheOrderAskedWithTheWholeStamps) {
  FrameTable table;
  table.StoreFrame("0000000000000000FF", "2017-05-07 08:47:28");
  table.StoreFrame("0100000000000000FE", "2017-05-07 08:47:33");
  const ChartRows rows = BuildChartRows(table, std::vector<int>{2, 0});
  ASSERT_EQ(rows.series.size(), 2u);
  EXPECT_EQ(rows.series[0].channel, 2);
  EXPECT_EQ(rows.series[0].values,
            (std::vector<double>{table.Frames(1).Value[2], table.Frames(2).Value[2]}));
  EXPECT_EQ(rows.series[1].channel, 0);
  // Channel 0 reads the first byte raw: 00, then 01.
  EXPECT_EQ(rows.series[1].values, (std::vector<double>{0, 1}));
  EXPECT_EQ(rows.StampOf(1), "2017-05-07 08:47:28");
  EXPECT_EQ(rows.StampOf(2), "2017-05-07 08:47:33");
  // Compares the shared pointers, so the row must point at the very string the table holds.
  EXPECT_EQ(rows.stamps[0], table.Frames(1).stamp) << "shared with the record, not copied";
  EXPECT_EQ(rows.RowCount(), 2);
}

TEST(BuildChartRows, LabelsAreTheTimeOfDayOrWhatIsLeftOfIt) {
  struct Row {
    const char* stamp;
    const char* want;
  };
  // Expected: the label keeps the time of day after the date and drops anything beyond it. A stamp
  // that stops inside the time gives what is there, and one that stops at or before the time gives
  // nothing.
  const Row rows[] = {
      {"", ""},  // a frame read before any stamp
      {"2017-05-07 08:47:28", "08:47:28"},
      {"2017-05-07 08:47:28 UTC", "08:47:28"},
      {"2017-05-07 08:47", "08:47"},
      {"2017-05-07 0", "0"},
      {"2017-05-07 ", ""},
      {"201", ""},
  };
  FrameTable table;
  for (const Row& row : rows) {
    table.StoreFrame("01", row.stamp);
  }
  const ChartRows got = BuildChartRows(table, 0);
  ASSERT_EQ(got.labels.size(), std::size(rows));
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    EXPECT_EQ(got.labels[i], rows[i].want) << '"' << rows[i].stamp << '"';
  }
}

}  // namespace
}  // namespace zarvo
