#pragma once

#include <string>
#include <vector>

#include "decoder/frame_table.h"

namespace zarvo {

// What the trend chart plots for one channel: one row per frame, in frame
// order, each with its value and the time of day the frame was received.
struct ChartRows {
  std::vector<double> values;
  std::vector<std::string> labels;
  // Rows from one category label (and tick) to the next; 0 lets the chart
  // scale its category axis by itself.
  int rows_per_label = 0;

  friend bool operator==(const ChartRows&, const ChartRows&) = default;
};

// The rows of `channel` (0 to kChannelCount - 1) over frames 1 to FrameCount.
// A channel outside that range gives rows of zeros, as no value can be read.
ChartRows BuildChartRows(const FrameTable& table, int channel);

}  // namespace zarvo
