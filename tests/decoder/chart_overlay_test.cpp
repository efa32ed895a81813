/*
 * Tests how channels go onto a chart that has at most two value axes and four lines.
 * ValueAxisSides gives the axis side of each plotted channel, one side per unit. OverlayChannel
 * handles a ctrl-click on a channel: it adds the channel to the plotted list, takes it off, or
 * refuses with a message that names the reason.
 */
#include "decoder/chart_overlay.h"

#include <gtest/gtest.h>

namespace zarvo {
namespace {

using Sides = std::vector<AxisSide>;
constexpr AxisSide kL = AxisSide::kLeft;
constexpr AxisSide kR = AxisSide::kRight;

TEST(ChartOverlay, OneValueAxisPerUnitLeftThenRight) {
  // 3: V, 13: V, 5: mA, 6: mA, 1: C, 8 and 0: no unit.
  EXPECT_EQ(ValueAxisSides({3}), (Sides{kL}));
  // The first unit seen takes the left side and the second the right, whatever order they arrive
  // in; a third unit gives no layout at all.
  EXPECT_EQ(ValueAxisSides({3, 13, 5, 6}), (Sides{kL, kL, kR, kR}));
  EXPECT_EQ(ValueAxisSides({5, 3, 6}), (Sides{kL, kR, kL}));
  // Channels without a unit count together as one unit.
  EXPECT_EQ(ValueAxisSides({8, 0, 1}), (Sides{kL, kL, kR}));
  EXPECT_EQ(ValueAxisSides({3, 5, 1}), std::nullopt);
  EXPECT_EQ(ValueAxisSides({3, 5, 8}), std::nullopt);
}

TEST(ChartOverlay, CtrlClickAddsTakesOffOrRefuses) {
  struct Row {
    const char* name;
    std::vector<int> plotted;
    int channel;
    std::vector<int> want;
    std::string want_refusal;
  };
  // A click on a plotted channel takes it off, except for the first one, which stays. A refusal
  // leaves the list as it was and names the channel, its unit and the units already in use.
  const Row rows[] = {
      {"first channel", {}, 3, {3}, ""},
      {"same unit", {3}, 13, {3, 13}, ""},
      {"second unit", {3, 13}, 5, {3, 13, 5}, ""},
      {"taken off again", {3, 13, 5}, 13, {3, 5}, ""},
      {"the selected one stays", {3, 13}, 3, {3, 13}, ""},
      {"third unit",
       {3, 5},
       1,
       {3, 5},
       "Batt Temp 1 not added to the chart: its unit (C) would need a third value axis beside V "
       "and mA"},
      {"third unit: none",
       {8, 3},
       5,
       {8, 3},
       "Batt Current not added to the chart: its unit (mA) would need a third value axis beside "
       "no unit and V"},
      {"a fifth line",
       {3, 13, 16, 18},
       5,
       {3, 13, 16, 18},
       "Batt Current not added to the chart: it shows four channels at most"},
  };
  for (const Row& row : rows) {
    const OverlayChange got = OverlayChannel(row.plotted, row.channel);
    EXPECT_EQ(got.channels, row.want) << row.name;
    EXPECT_EQ(got.refusal, row.want_refusal) << row.name;
  }
}

}  // namespace
}  // namespace zarvo
