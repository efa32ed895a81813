#pragma once

#include <span>
#include <vector>

#include "limits/health_limits.h"
#include "limits/limit_check.h"

namespace zarvo {

// A line across a chart at one of a channel's limits.
struct LimitLine {
  double value = 0;
  LimitState state = LimitState::kYellow;  // the state beyond the line

  bool operator==(const LimitLine&) const = default;
};

// What a chart marks of one channel's limits: a line at each number limit
// (none for a channel shown as words) and the channel's state at each row.
struct ChartLimits {
  std::vector<LimitLine> lines;
  std::vector<LimitState> states;  // one per row; empty when the channel has no limits

  bool Any() const { return !lines.empty() || !states.empty(); }
  bool operator==(const ChartLimits&) const = default;
};

// `checks` holds one element per row (TableChecks::Held, for a table's rows).
ChartLimits BuildChartLimits(const ChannelLimits& limits, int channel,
                             std::span<const FrameChecks> checks);

}  // namespace zarvo
