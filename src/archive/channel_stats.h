#pragma once

#include <vector>

#include "archive/archive.h"

namespace zarvo {

enum class StatsGrouping { kPass, kDay };

// One channel's figures over a pass or a UTC day, on the values as the grid
// shows them (ShownValue).
struct ChannelStats {
  UtcSeconds start;  // the first frame's time, or the day's midnight
  long long frames = 0;
  double min = 0;
  double max = 0;
  double mean = 0;
};

// The segments that hold frames in `range`, in time order, cut into passes
// by `rule`; the two a range cuts through (at most), and those a predicted
// pass begins or ends within, are summed up from their frames.
ArchiveResult<std::vector<Segment>> SegmentsWithin(const Archive& archive, const TimeRange& range,
                                                   const PassRule& rule = PassesByGaps());

// Sums up `channel` (0 to 33) by pass or by day over the frames of `range`
// that have a time. Reads the archive's segments; only the two a range cuts
// through are summed up from their frames.
ArchiveResult<std::vector<ChannelStats>> ChannelStatsOf(const Archive& archive, int channel,
                                                        StatsGrouping grouping,
                                                        const TimeRange& range,
                                                        const PassRule& rule = PassesByGaps());

}  // namespace zarvo
