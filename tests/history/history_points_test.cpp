/*
 * Tests HistoryPoints, which folds samples over a view into at most one point per column. Each
 * point holds the least, greatest and mean value of every channel, and is flagged when it starts a
 * new line after a gap. Frame builds a one-frame sample whose figures are all equal to its value.
 */
#include "history/history_points.h"

#include <gtest/gtest.h>

#include <vector>

namespace zarvo {
namespace {

// 2017-05-07 08:00:00 UTC
constexpr double kT0 = 1494144000;

UtcSeconds At(double offset) {
  // Offsets are truncated to whole seconds; every offset used here is an integer.
  return UtcSeconds{std::chrono::seconds{static_cast<long long>(kT0 + offset)}};
}

HistorySample Frame(double offset, double value) {
  // Start and end stamps are equal, the count is 1, and one channel's figures all equal `value`,
  // so min, max and mean come out as `value`.
  return {At(offset), At(offset), 1, {SegmentFigures{value, value, value}}};
}

// Expected point. Its time is given as an offset from kT0.
struct WantPoint {
  double offset;
  double min;
  double max;
  double mean;
  bool starts_line;
};

TEST(HistoryPoints, ColumnsHoldTheLeastGreatestAndMeanOfTheirFrames) {
  struct Row {
    const char* name;
    std::vector<HistorySample> samples;
    double view_seconds;
    int columns;
    std::vector<WantPoint> want;
  };
  // Worked cases. Six frames over 6 s in 2 columns make 3 s columns centred at 1.5 and 4.5:
  // {1,2,3} gives mean 2 and {4,5,9} gives mean 6. Over 21606 s, columns are 10803 s wide with
  // middles at 5401.5 and 16204.5. A gap of 21601 s exceeds 21600 s and starts a line; 21600 s
  // exactly does not. In the segment row, the expected mean of 5 matches 150 over 30 frames.
  const Row rows[] = {
      {"fewer frames than columns: each at its own time",
       {Frame(0, 1), Frame(10, 3), Frame(20, 2)},
       100,
       10,
       {{0, 1, 1, 1, true}, {10, 3, 3, 3, false}, {20, 2, 2, 2, false}}},
      {"more frames than columns: a point a column, at its middle",
       {Frame(0, 1), Frame(1, 2), Frame(2, 3), Frame(3, 4), Frame(4, 5), Frame(5, 9)},
       6,
       2,
       {{1.5, 1, 3, 2, true}, {4.5, 4, 9, 6, false}}},
      {"a gap of more than six hours starts a new line",
       {Frame(0, 1), Frame(1, 1), Frame(2, 1), Frame(21603, 2), Frame(21604, 2), Frame(21605, 2)},
       21606,
       2,
       {{5401.5, 1, 1, 1, true}, {16204.5, 2, 2, 2, true}}},
      {"six hours exactly does not",
       {Frame(0, 1), Frame(1, 1), Frame(2, 1), Frame(21602, 2), Frame(21603, 2), Frame(21604, 2)},
       21606,
       2,
       {{5401.5, 1, 1, 1, true}, {16204.5, 2, 2, 2, false}}},
      {"nor do the 95 minutes between passes",
       {Frame(0, 1), Frame(5700, 2), Frame(11400, 3), Frame(11401, 4)},
       11402,
       2,
       {{2850.5, 1, 2, 1.5, true}, {8551.5, 3, 4, 3.5, false}}},
      {"a segment wider than a column reaches each column it covers",
       {{At(0), At(299), 30, {SegmentFigures{1, 9, 150}}}},
       300,
       3,
       {{50, 1, 9, 5, true}, {150, 1, 9, 5, false}, {250, 1, 9, 5, false}}},
      {"frames outside the view are left out",
       {Frame(-10, 7), Frame(5, 1), Frame(200, 7)},
       100,
       10,
       {{5, 1, 1, 1, true}}},
  };
  for (const Row& row : rows) {
    const std::vector<HistoryPoint> points =
        HistoryPoints(row.samples, {kT0, kT0 + row.view_seconds}, row.columns);
    ASSERT_EQ(points.size(), row.want.size()) << row.name;
    for (std::size_t i = 0; i < points.size(); ++i) {
      const WantPoint& want = row.want[i];
      EXPECT_DOUBLE_EQ(points[i].time, kT0 + want.offset) << row.name << ", point " << i;
      EXPECT_DOUBLE_EQ(points[i].values[0].min, want.min) << row.name << ", point " << i;
      EXPECT_DOUBLE_EQ(points[i].values[0].max, want.max) << row.name << ", point " << i;
      EXPECT_DOUBLE_EQ(points[i].values[0].mean, want.mean) << row.name << ", point " << i;
      EXPECT_EQ(points[i].starts_line, want.starts_line) << row.name << ", point " << i;
    }
  }
}

}  // namespace
}  // namespace zarvo
