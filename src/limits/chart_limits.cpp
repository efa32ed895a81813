/*
 * Gathers what a chart marks for one channel's limits. It adds a line for each number limit that
 * is set, in the order red_low, yellow_low, yellow_high, red_high. It also takes the channel's
 * state from each row's checks, and returns an empty result for a channel with no limits.
 */
#include "limits/chart_limits.h"

namespace zarvo {

ChartLimits BuildChartLimits(const ChannelLimits& limits, int channel,
                             std::span<const FrameChecks> checks) {
  ChartLimits chart;
  if (!limits.Any()) return chart;
  for (const auto& [limit, state] : {std::pair{limits.red_low, LimitState::kRed},
                                     {limits.yellow_low, LimitState::kYellow},
                                     {limits.yellow_high, LimitState::kYellow},
                                     {limits.red_high, LimitState::kRed}}) {
    if (limit) chart.lines.push_back({*limit, state});
  }
  chart.states.reserve(checks.size());
  for (const FrameChecks& frame : checks) chart.states.push_back(frame[channel].state);
  return chart;
}

}  // namespace zarvo
