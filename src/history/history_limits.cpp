/*
 * Turns one channel's limits into marks for the History chart. The limit lines come from
 * BuildChartLimits, called with no frames. Each point is judged by checking both its least and its
 * greatest value with CheckValue, and the worse of the two states is kept.
 */
#include "history/history_limits.h"

#include "limits/limit_check.h"

namespace zarvo {

HistoryLimitMarks MarkLimits(const ChannelLimits& limits, int channel,
                             std::span<const HistoryPoint> points, std::size_t series) {
  HistoryLimitMarks marks{BuildChartLimits(limits, channel, {}), {}};
  // With no limit at all, no state or value is added for any point.
  if (!limits.Any()) return marks;
  marks.limits.states.reserve(points.size());
  marks.values.reserve(points.size());
  for (const HistoryPoint& point : points) {
    const PointValues& values = point.values[series];
    const LimitState low = CheckValue(limits, channel, values.min).state;
    const LimitState high = CheckValue(limits, channel, values.max).state;
    // On a tie, the low end's state is kept; a normal point shows its mean, and a crossing point
    // shows the end that crossed.
    const bool high_worse = high > low;
    const LimitState state = high_worse ? high : low;
    marks.limits.states.push_back(state);
    marks.values.push_back(state == LimitState::kNormal ? values.mean
                           : high_worse                 ? values.max
                                                        : values.min);
  }
  return marks;
}

}  // namespace zarvo
