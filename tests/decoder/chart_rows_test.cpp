#include "decoder/chart_rows.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace zarvo {
namespace {

// Payload text whose first byte (channel 0's raw value) is `byte`.
std::string FirstByteText(int byte) {
  char text[3];
  std::snprintf(text, sizeof text, "%02X", byte);
  return text;
}

FrameTable TableOf(int frame_count) {
  FrameTable table;
  for (int i = 1; i <= frame_count; ++i) {
    table.StoreFrame(FirstByteText(i % 256), "2017-05-07 08:47:28");
  }
  return table;
}

TEST(BuildChartRows, OneRowPerFrameAndLabelSpacing) {
  struct Row {
    int frame_count;
    int want_rows_per_label;
  };
  const Row rows[] = {
      {0, 0},  {1, 0},   {40, 0},  {41, 1},  {59, 1},  {60, 2},
      {61, 2}, {100, 2}, {140, 4}, {180, 4}, {220, 6}, {1000, 25},
  };
  for (const Row& row : rows) {
    const FrameTable table = TableOf(row.frame_count);
    const ChartRows got = BuildChartRows(table, 0);
    EXPECT_EQ(got.rows_per_label, row.want_rows_per_label) << row.frame_count << " frames";
    ASSERT_EQ(got.values.size(), static_cast<std::size_t>(row.frame_count));
    ASSERT_EQ(got.labels.size(), got.values.size());
    for (int r = 1; r <= row.frame_count; ++r) {
      EXPECT_EQ(got.values[r - 1], r % 256) << row.frame_count << " frames, row " << r;
      EXPECT_EQ(got.labels[r - 1], "08:47:28") << row.frame_count << " frames, row " << r;
    }
  }
}

TEST(BuildChartRows, TakesTheChannelAsked) {
  FrameTable table;
  table.StoreFrame("0000000000000000FF", "");  // byte 9 feeds channel 2
  const ChartRows rows = BuildChartRows(table, 2);
  ASSERT_EQ(rows.values.size(), 1u);
  EXPECT_EQ(rows.values[0], table.Frames(1).Value[2]);
  EXPECT_NE(rows.values[0], 0.0);
  EXPECT_EQ(BuildChartRows(table, kChannelCount).values, std::vector<double>{0.0});
}

TEST(BuildChartRows, LabelsAreTheTimeOfDayOrWhatIsLeftOfIt) {
  struct Row {
    const char* stamp;
    const char* want;
  };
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
