#pragma once

#include <array>
#include <chrono>
#include <span>
#include <vector>

#include "archive/segment.h"
#include "decoder/chart_overlay.h"
#include "decoder/utc_time.h"

namespace zarvo {

// A line of the History chart breaks where no frame came for longer than
// this: passes come some 95 minutes apart, a few of them unheard, so over a
// month the band runs on across them and breaks only where the station was
// not listening.
inline constexpr std::chrono::seconds kHistoryLineGap = std::chrono::hours{6};

// A part of the time axis, in seconds since 1970, UTC.
struct TimeSpan {
  double from = 0;
  double to = 1;

  double Width() const { return to - from; }
  friend bool operator==(const TimeSpan&, const TimeSpan&) = default;
};

// Frames as the History window reads them: one frame, or a bucket or a
// segment of them summed up.
struct HistorySample {
  UtcSeconds start;  // the first frame's time
  UtcSeconds end;    // the last frame's
  long long frames = 0;
  // The chosen channels' values, in order, each taken as the grid shows it.
  std::array<SegmentFigures, kMostPlottedChannels> values{};
};

struct PointValues {
  double min = 0;
  double max = 0;
  double mean = 0;
};

// What the chart draws at one place on its time axis.
struct HistoryPoint {
  double time = 0;   // a lone frame's own time, else the middle of its pixel column
  UtcSeconds first;  // the times of the first and last frame it stands for
  UtcSeconds last;
  double frames = 0;  // a sample spread over several columns gives each a share
  // The first point, or the first after more than kHistoryLineGap without frames.
  bool starts_line = false;
  std::array<PointValues, kMostPlottedChannels> values{};

  bool LoneFrame() const { return frames == 1 && first == last; }
};

// The points of `samples` (in time order) within `view`, drawn `columns`
// pixels wide. While the view holds lone frames, no more of them than
// columns, each is a point at its own time; else each column with frames is
// one point at its middle, with the least, greatest and mean value of its
// frames. A sample wider than a column gives each column it reaches its
// least and greatest value and an even share of its frames, so no value is
// ever hidden.
std::vector<HistoryPoint> HistoryPoints(std::span<const HistorySample> samples, TimeSpan view,
                                        int columns);

}  // namespace zarvo
