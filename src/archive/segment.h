#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "archive/pass_grouping.h"
#include "decoder/channel_table.h"
#include "decoder/payload.h"
#include "decoder/utc_time.h"

namespace zarvo {

// One channel's values over some frames, each taken as the grid shows it.
struct SegmentFigures {
  double min = 0;
  double max = 0;
  double sum = 0;
};

// The frames of one pass within one UTC day, summed up channel by channel.
// The archive keeps these beside the frames, so that statistics over
// thousands of passes read a row per pass instead of a row per frame.
struct Segment {
  UtcSeconds start;       // its first frame's time
  UtcSeconds end;         // its last frame's
  UtcSeconds pass_start;  // the first frame's time of the pass it belongs to
  long long frames = 0;
  std::array<SegmentFigures, kChannelCount> figures{};
};

// The archive's buckets: a segment's frames within each five minutes of UTC,
// kept beside the segments for charts of a few days, where a segment would
// cover several pixels.
inline constexpr std::chrono::seconds kBucketLength = std::chrono::minutes{5};

// The value of `channel` the grid shows for a payload byte, as a number:
// rounded as the grid writes it. For the channels the grid shows as words,
// the converted value.
double ShownValue(int channel, int byte);
// The same for the channel's byte of a payload, from a table made once.
double ShownValueIn(int channel, const RawBytes& raw_bytes);

// Cuts frames handed over in time order into segments: the pass rule starts
// the next pass, each multiple of `cut` since 1970 (midnight UTC, or
// kBucketLength for buckets) the next segment.
class SegmentBuilder {
 public:
  explicit SegmentBuilder(std::chrono::seconds cut = std::chrono::days{1},
                          const PassRule& rule = PassesByGaps())
      : cut_(cut), rule_(&rule) {}

  void Add(UtcSeconds utc, const RawBytes& raw_bytes);
  std::vector<Segment> Take();

 private:
  std::chrono::seconds cut_;
  const PassRule* rule_;  // outlives the builder
  std::vector<Segment> segments_;
};

// The figures as the archive keeps them: 34 × (min, max, sum), each an
// IEEE double, little-endian.
std::string EncodeFigures(const std::array<SegmentFigures, kChannelCount>& figures);
// Nullopt for a blob of another size.
std::optional<std::array<SegmentFigures, kChannelCount>> DecodeFigures(std::string_view blob);

}  // namespace zarvo
