/*
 * Tests the arithmetic behind zooming and panning the charts. ZoomAround scales a view about a
 * point within bounds, and PanBy shifts it within a whole span. RowsIn and VisibleRowsPerLabel
 * pick the rows shown and their label spacing. NearestRow snaps an x value to a row, and
 * ValueAxisSpan sets the value axis from the extent of the values.
 */
#include "decoder/chart_view.h"

#include <gtest/gtest.h>

#include <vector>

namespace zarvo {
namespace {

// Both charts zoom and pan this way: the trend chart over a load of rows,
// History over a period of seconds.
TEST(ChartView, ZoomKeepsThePointedPlaceAndStaysWithinTheBounds) {
  // Row r is centred on r, so 100 rows span 0.5 to 100.5, and the narrowest view holds four rows.
  const ViewBounds load = LoadBounds(100);
  const ViewBounds period{.whole = {0, 1000}, .narrowest = 60};
  struct Row {
    const char* name;
    AxisSpan view;
    double centre;
    double factor;
    ViewBounds bounds;
    AxisSpan want;
  };
  // Each edge's distance from the centre is scaled by the factor. For example, {0.5, 100.5} around
  // 25.5 by 0.8 turns distances 25 and 75 into 20 and 60, giving 5.5 to 85.5. A result narrower
  // than the bounds allow is widened about the centre. The view never passes the bounds, and with
  // fewer rows than four, or none, it is the whole load.
  const Row rows[] = {
      {"in around the middle", {0.5, 100.5}, 50.5, 0.5, load, {25.5, 75.5}},
      {"in around the left edge", {0.5, 100.5}, 0.5, 0.5, load, {0.5, 50.5}},
      {"in around a point a quarter in", {0.5, 100.5}, 25.5, 0.8, load, {5.5, 85.5}},
      {"in around a point off the view", {20.5, 40.5}, 10.5, 0.5, load, {15.5, 25.5}},
      {"out beyond the load", {40.5, 60.5}, 50.5, 10, load, {0.5, 100.5}},
      {"out near the end shifts back", {80.5, 100.5}, 100.5, 2, load, {60.5, 100.5}},
      {"in stops at four rows", {10.5, 20.5}, 15.5, 0.01, load, {13.5, 17.5}},
      {"fewer rows than four", {0.5, 2.5}, 1, 0.5, LoadBounds(2), WholeLoad(2)},
      {"no rows", {0, 1}, 0.5, 0.5, LoadBounds(0), WholeLoad(0)},
      {"in keeps the centre in its place", {0, 400}, 100, 0.5, period, {50, 250}},
      {"out stops at the whole period", {0, 800}, 700, 2, period, {0, 1000}},
      {"and moves back into it", {800, 1000}, 1000, 1.5, period, {700, 1000}},
      {"in stops at a minute", {100, 200}, 150, 0.1, period, {120, 180}},
  };
  for (const Row& row : rows) {
    const AxisSpan got = ZoomAround(row.view, row.centre, row.factor, row.bounds);
    EXPECT_DOUBLE_EQ(got.lower, row.want.lower) << row.name;
    EXPECT_DOUBLE_EQ(got.upper, row.want.upper) << row.name;
  }
}

TEST(ChartView, PanStopsAtEitherEndOfTheBounds) {
  struct Row {
    const char* name;
    AxisSpan view;
    double distance;
    AxisSpan whole;
    AxisSpan want;
  };
  // Panning keeps the width and stops at either end; a view as wide as the whole stays where it
  // is.
  const Row rows[] = {
      {"later", {10.5, 20.5}, 5, WholeLoad(100), {15.5, 25.5}},
      {"earlier, stopping at the first row", {10.5, 20.5}, -50, WholeLoad(100), {0.5, 10.5}},
      {"at the last row", {80.5, 100.5}, 3, WholeLoad(100), {80.5, 100.5}},
      {"the whole load", WholeLoad(100), 7, WholeLoad(100), WholeLoad(100)},
      {"no rows", {0, 1}, 7, WholeLoad(0), WholeLoad(0)},
      {"within a period", {100, 200}, 50, {0, 1000}, {150, 250}},
      {"stopping at its end", {100, 200}, 5000, {0, 1000}, {900, 1000}},
      {"and at its start", {100, 200}, -5000, {0, 1000}, {0, 100}},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(PanBy(row.view, row.distance, row.whole), row.want) << row.name;
  }
}

TEST(ChartView, VisibleRowsAndTheirLabelSpacing) {
  struct Row {
    AxisSpan view;
    int row_count;
    int want_first;
    int want_last;
    int want_rows_per_label;
  };
  // First and last are the rows whose centre lies in view, so 200.2 to 340.9 gives rows 201 to
  // 340. The spacing for 1000, 100, 140 and 40 visible rows matches RowsPerLabel for as many
  // frames. With no rows, last is 0, below first.
  const Row rows[] = {
      {{0.5, 1000.5}, 1000, 1, 1000, 25},  // the whole load, as before zooming
      {{0.5, 100.5}, 1000, 1, 100, 2},
      {{200.2, 340.9}, 1000, 201, 340, 4},  // rows whose centre is in view
      {{10.5, 50.5}, 1000, 11, 50, 0},      // 40 rows: the chart chooses
      {{0.5, 1.5}, 1, 1, 1, 0},
      {{0, 1}, 0, 1, 0, 0},
  };
  for (const Row& row : rows) {
    const VisibleRows got = RowsIn(row.view, row.row_count);
    EXPECT_EQ(got.first, row.want_first) << row.view.lower;
    EXPECT_EQ(got.last, row.want_last) << row.view.lower;
    EXPECT_EQ(VisibleRowsPerLabel(got), row.want_rows_per_label) << row.view.lower;
  }
}

TEST(ChartView, NearestRowIsWithinTheLoad) {
  // Rounds to the nearest row and keeps the result within 1 to the row count; with no rows, there
  // is no row.
  EXPECT_EQ(NearestRow(3.4, 10), 3);
  EXPECT_EQ(NearestRow(3.6, 10), 4);
  EXPECT_EQ(NearestRow(-2, 10), 1);
  EXPECT_EQ(NearestRow(12, 10), 10);
  EXPECT_EQ(NearestRow(1e300, 10), 10);
  EXPECT_EQ(NearestRow(1, 0), std::nullopt);
}

TEST(ChartView, ValueAxisSpansTheValuesWithAMarginAndBarsFromZero) {
  struct Row {
    const char* name;
    std::vector<double> values;
    bool bars;
    AxisSpan want;
  };
  // The margin is a twentieth of the span: lines over 10 to 20 get 9.5 to 20.5, and bars over 0 to
  // 20 get 0 to 21, keeping zero as the edge. A flat line widens by one on each side, flat zero
  // bars give 0 to 1, and no values give 0 to 1.
  const Row rows[] = {
      {"line", {10, 20}, false, {9.5, 20.5}},           {"bars from zero", {10, 20}, true, {0, 21}},
      {"bars below zero", {-10, -5}, true, {-10.5, 0}}, {"flat line", {7, 7}, false, {6, 8}},
      {"flat zero bars", {0, 0}, true, {0, 1}},         {"nothing", {}, false, {0, 1}},
  };
  for (const Row& row : rows) {
    const AxisSpan got = ValueAxisSpan(ExtentOf(row.values), row.bars);
    EXPECT_DOUBLE_EQ(got.lower, row.want.lower) << row.name;
    EXPECT_DOUBLE_EQ(got.upper, row.want.upper) << row.name;
  }
  // Joined takes the lower of the two lowest values and the higher of the two highest.
  const ValueExtent joined = Joined({1, 3}, {-2, 2});
  EXPECT_EQ(joined.lowest, -2);
  EXPECT_EQ(joined.highest, 3);
}

}  // namespace
}  // namespace zarvo
