#pragma once

#include <span>
#include <vector>

#include "history/history_points.h"
#include "limits/chart_limits.h"
#include "limits/health_limits.h"

namespace zarvo {

// One channel's limits on the History chart: a line at each number limit,
// and each point's state: the worse of its least and greatest value's, as
// the grid would show a frame of that value. A point may stand for many
// frames, so persistence does not apply.
struct HistoryLimitMarks {
  ChartLimits limits;          // one state per point
  std::vector<double> values;  // one per point: the value that crosses, else the mean
};

// The marks of the channel drawn as series `series` of the points.
HistoryLimitMarks MarkLimits(const ChannelLimits& limits, int channel,
                             std::span<const HistoryPoint> points, std::size_t series);

}  // namespace zarvo
