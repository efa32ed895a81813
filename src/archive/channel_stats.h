#pragma once

#include <vector>

#include "archive/archive.h"

namespace zarvo {

enum class StatsGrouping { kPass, kDay };

// One channel's figures over a pass or a UTC day.
struct ChannelStats {
  UtcSeconds start;  // the pass's first frame, or the day's midnight
  long long frames = 0;
  double min = 0;
  double max = 0;
  double mean = 0;
};

// The value of `channel` (0 to 33) the grid shows for a payload byte, as a
// number: rounded as the grid writes it. For the channels the grid shows as
// words, the converted value.
double ShownValue(int channel, int byte);

// Sums up one channel's values by pass or by day over the frames of `range`
// that have a time, taking each value as the grid shows it.
class ChannelStatsBuilder {
 public:
  ChannelStatsBuilder(int channel, StatsGrouping grouping);

  // Frames in time order, as Archive::ForEachFrame hands them over.
  void Add(const ArchivedFrame& frame);
  std::vector<ChannelStats> Finish();

 private:
  void Close();

  int channel_;
  StatsGrouping grouping_;
  std::array<double, 256> shown_{};  // by payload byte
  std::vector<ChannelStats> stats_;
  long long group_ = 0;  // the pass, or the day since 1970, being summed up
  double sum_ = 0;
};

ArchiveResult<std::vector<ChannelStats>> ChannelStatsOf(const Archive& archive, int channel,
                                                        StatsGrouping grouping,
                                                        const TimeRange& range);

}  // namespace zarvo
