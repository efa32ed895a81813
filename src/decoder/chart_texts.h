#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "decoder/chart_rows.h"

namespace zarvo {

// Summary figures of one channel over the loaded frames.
struct ChannelFigures {
  double minimum = 0;
  double maximum = 0;
  double mean = 0;
  double latest = 0;
};
std::optional<ChannelFigures> FiguresOf(std::span<const double> values);

// The channel's name, as the chart box captions it, and its figures as the
// grid writes values: "Batt Voltage (V)  min 7.10  max 7.52  mean 7.31
// latest 7.40". Status words have no mean; without frames only the name.
// UTF-8, as the decimal separator may lie beyond ASCII.
std::string LegendText(const ChartSeries& series, std::string_view decimal_separator);

// What the read-out beside the pointer says about row `row` (from 1): its
// frame's number and reception stamp, then one line per plotted channel
// with its value and unit as the grid shows them. UTF-8; the stamp's 8-bit
// characters are taken as Latin-1, as the window shows them.
std::string ReadoutText(const ChartRows& rows, int row, std::string_view decimal_separator);

// What the charts' read-outs add of the satellite at a time: "elevation
// 37.2°, sunlit" or "elevation -12.0°, in shadow". UTF-8.
std::string SatelliteSkyText(double elevation, bool sunlit, std::string_view decimal_separator);

}  // namespace zarvo
