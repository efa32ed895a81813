#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "history/history_data.h"
#include "history/history_points.h"

namespace zarvo {

// A row of the History window's pass list, but for its sources, which are
// read only for the rows shown. Values as the grid writes them.
struct HistoryPassRow {
  std::string start;     // "YYYY-MM-DD HH:MM:SS", UTC
  std::string duration;  // from the first frame to the last
  std::string frames;
  std::string min;  // of the chosen channel; empty for a missed pass
  std::string max;
  std::string elevation;  // the greatest, in degrees with one decimal; empty where not predicted

  friend bool operator==(const HistoryPassRow&, const HistoryPassRow&) = default;
};

HistoryPassRow PassRow(const HistoryPass& pass, int channel, std::string_view decimal_separator);

// Degrees with one decimal and `decimal_separator`; empty for none.
std::string ElevationText(std::optional<double> degrees, std::string_view decimal_separator);

// "M:SS", or "H:MM:SS" from an hour on.
std::string DurationText(std::chrono::seconds duration);

// A pass's sources as the list shows them: the file names of logs, TNCs as
// they are named, ", " between them.
std::string SourcesText(const std::vector<std::string>& sources);

// "1 frame in 1 pass", "120 frames in 3 passes".
std::string FramesInPassesText(long long frames, std::size_t passes);

// The heading of a saved History chart: the channels with their units, the
// time shown (UTC) and the station, when it has a callsign. UTF-8.
//   "Batt Voltage (V), Batt Current (mA) · 2026-11-01 00:00:00 to
//    2026-11-30 23:59:59 UTC · station DL0ABC"
std::string HistoryChartHeading(const std::vector<int>& channels, TimeSpan view,
                                std::string_view callsign);

// The passes a point stands for, numbered from 1 within the period; 0 for
// none.
struct PassNumbers {
  int first = 0;
  int last = 0;
};
PassNumbers PassNumbersOf(const HistoryData& data, const HistoryPoint& point);

// What the read-out beside the pointer says of `point`: its time, UTC (a
// column's first and last frame), each channel's value (a column's least
// to greatest, and mean) as the grid writes it with its unit, and the pass.
// UTF-8.
std::string HistoryReadoutText(const HistoryPoint& point, const std::vector<int>& channels,
                               PassNumbers passes, std::string_view decimal_separator);

}  // namespace zarvo
