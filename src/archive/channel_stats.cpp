#include "archive/channel_stats.h"

#include <algorithm>

namespace zarvo {
namespace {

bool CutByRange(const Segment& segment, const TimeRange& range) {
  return (range.from && segment.start < *range.from) || (range.to && segment.end >= *range.to);
}

// The part of a segment inside the range, summed up from its frames; none
// where the range holds none of them.
ArchiveResult<std::optional<Segment>> PartInside(const Archive& archive, const Segment& segment,
                                                 const TimeRange& range) {
  const TimeRange inside{range.from ? std::max(*range.from, segment.start) : segment.start,
                         range.to ? std::min(*range.to, segment.end + std::chrono::seconds{1})
                                  : segment.end + std::chrono::seconds{1}};
  SegmentBuilder builder;
  auto error = archive.ForEachFrame(
      inside, [&builder](const ArchivedFrame& frame) { builder.Add(*frame.utc, frame.raw_bytes); });
  if (error) return {{}, std::move(error)};
  std::vector<Segment> parts = builder.Take();
  if (parts.empty()) return {};
  parts.front().pass_start = segment.pass_start;
  return {parts.front(), {}};
}

}  // namespace

ArchiveResult<std::vector<Segment>> SegmentsWithin(const Archive& archive, const TimeRange& range) {
  std::vector<Segment> segments;
  if (auto error = archive.ForEachSegment(
          range, [&segments](const Segment& segment) { segments.push_back(segment); })) {
    return {{}, std::move(error)};
  }
  std::vector<Segment> within;
  within.reserve(segments.size());
  for (const Segment& segment : segments) {
    if (!CutByRange(segment, range)) {
      within.push_back(segment);
      continue;
    }
    auto part = PartInside(archive, segment, range);
    if (part.error) return {{}, std::move(part.error)};
    if (part.value) within.push_back(*part.value);
  }
  return {std::move(within), {}};
}

ArchiveResult<std::vector<ChannelStats>> ChannelStatsOf(const Archive& archive, int channel,
                                                        StatsGrouping grouping,
                                                        const TimeRange& range) {
  auto segments = SegmentsWithin(archive, range);
  if (segments.error) return {{}, std::move(segments.error)};

  std::vector<ChannelStats> stats;
  UtcSeconds group;  // the pass's start, or the day
  double sum = 0;
  const auto close = [&] {
    if (!stats.empty()) stats.back().mean = sum / static_cast<double>(stats.back().frames);
  };
  for (const Segment& segment : segments.value) {
    const SegmentFigures& figures = segment.figures[channel];
    const UtcSeconds day = std::chrono::floor<std::chrono::days>(segment.start);
    const UtcSeconds segment_group = grouping == StatsGrouping::kPass ? segment.pass_start : day;
    if (stats.empty() || segment_group != group) {
      close();
      group = segment_group;
      sum = 0;
      stats.push_back(
          {grouping == StatsGrouping::kPass ? segment.start : day, 0, figures.min, figures.max, 0});
    }
    ChannelStats& current = stats.back();
    current.frames += segment.frames;
    current.min = std::min(current.min, figures.min);
    current.max = std::max(current.max, figures.max);
    sum += figures.sum;
  }
  close();
  return {std::move(stats), {}};
}

}  // namespace zarvo
