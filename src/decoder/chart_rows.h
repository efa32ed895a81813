#pragma once

#include <string>
#include <vector>

#include "decoder/frame_table.h"

namespace zarvo {

// One plotted channel's values, one per row, in frame order.
struct ChartSeries {
  int channel = 0;
  std::vector<double> values;

  friend bool operator==(const ChartSeries&, const ChartSeries&) = default;
};

// What the trend chart plots: one row per frame, in frame order, each with
// the time of day the frame was received as its label.
struct ChartRows {
  // The selected channel first, then any overlaid on it.
  std::vector<ChartSeries> series;
  std::vector<std::string> labels;
  // The frames' whole reception stamps, for the read-out; shared with the
  // table's records, since a stamp may be long.
  std::vector<SharedStamp> stamps;
  // The frame number of row 1: later than 1 once live frames outnumbered the
  // table and the oldest gave way.
  int first_frame = 1;

  int RowCount() const { return static_cast<int>(labels.size()); }
  int FrameOfRow(int row) const { return first_frame + row - 1; }
  int RowOfFrame(int frame_number) const { return frame_number - first_frame + 1; }
  // The whole stamp of row `row` (from 1).
  const std::string& StampOf(int row) const;

  friend bool operator==(const ChartRows&, const ChartRows&) = default;
};

// Rows from one category label (and tick) to the next when `row_count` rows
// are in view: up to 40 rows the chart scales its category axis by itself
// (0); beyond that row_count / 40, halves rounded to even, so that about 40
// labels remain.
int RowsPerLabel(int row_count);

// The rows of `channels` (each 0 to kChannelCount - 1) over frames 1 to
// FrameCount. A channel outside that range gives zeros, as no value can be
// read.
ChartRows BuildChartRows(const FrameTable& table, const std::vector<int>& channels);
inline ChartRows BuildChartRows(const FrameTable& table, int channel) {
  return BuildChartRows(table, std::vector<int>{channel});
}

}  // namespace zarvo
