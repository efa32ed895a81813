/*
 * Gathers the archive's stored segments for a time range, rebuilds from their frames any segment
 * that the range cuts or the pass rule splits, and then sums one channel's figures by pass or by
 * UTC day. SegmentsWithin keeps segments as stored where it can and replaces the others with parts
 * from a SegmentBuilder. When the rule has predicted passes, it also works out each segment's pass
 * start again. ChannelStatsOf walks those segments in order and opens a new group whenever the
 * pass start or the day changes.
 */
#include "archive/channel_stats.h"

#include <algorithm>

namespace zarvo {
namespace {

bool CutByRange(const Segment& segment, const TimeRange& range) {
  // A segment is cut when it begins before the range's start, or when its last second reaches the
  // range's end, which is exclusive. A segment ending at 08:14:59 is cut by a range ending at
  // 08:14:59 but not by one ending at 08:15:00.
  return (range.from && segment.start < *range.from) || (range.to && segment.end >= *range.to);
}

// The parts of a segment inside the range, cut into passes by `rule`, summed
// up from their frames; none where the range holds none of them.
ArchiveResult<std::vector<Segment>> PartsInside(const Archive& archive, const Segment& segment,
                                                const TimeRange& range, const PassRule& rule) {
  // A segment's end is its last frame's second, so one second is added to make an exclusive end;
  // the range's own bounds narrow this where they are given.
  const TimeRange inside{range.from ? std::max(*range.from, segment.start) : segment.start,
                         range.to ? std::min(*range.to, segment.end + std::chrono::seconds{1})
                                  : segment.end + std::chrono::seconds{1}};
  SegmentBuilder builder(std::chrono::days{1}, rule);
  auto error = archive.ForEachFrame(
      inside, [&builder](const ArchivedFrame& frame) { builder.Add(*frame.utc, frame.raw_bytes); });
  if (error) return {{}, std::move(error)};
  std::vector<Segment> parts = builder.Take();
  // The first part continues the stored segment's pass, so it takes that pass start rather than
  // the time of its own first frame.
  if (!parts.empty()) parts.front().pass_start = segment.pass_start;
  return {std::move(parts), {}};
}

// The kept segments follow the gaps alone: each pass starts where the rule
// says so. The first keeps a start before the range where that is its pass's.
void StartPassesByRule(std::vector<Segment>& segments, const PassRule& rule) {
  for (std::size_t i = 0; i < segments.size(); ++i) {
    Segment& segment = segments[i];
    if (i > 0) {
      const Segment& before = segments[i - 1];
      // Two neighbours that the rule puts in one pass share the earlier one's pass start;
      // otherwise the segment opens a pass of its own.
      segment.pass_start =
          rule.InOnePass(before.end, segment.start) ? before.pass_start : segment.start;
    } else if (rule.PredictedAt(segment.pass_start) != rule.PredictedAt(segment.start)) {
      segment.pass_start = segment.start;
    }
  }
}

}  // namespace

ArchiveResult<std::vector<Segment>> SegmentsWithin(const Archive& archive, const TimeRange& range,
                                                   const PassRule& rule) {
  std::vector<Segment> segments;
  if (auto error = archive.ForEachSegment(
          range, [&segments](const Segment& segment) { segments.push_back(segment); })) {
    return {{}, std::move(error)};
  }
  std::vector<Segment> within;
  within.reserve(segments.size());
  for (const Segment& segment : segments) {
    // A segment wholly inside the range that no predicted pass begins or ends within is kept as
    // stored; every other segment is rebuilt from its frames.
    if (!CutByRange(segment, range) && rule.OnOneSide(segment.start, segment.end)) {
      within.push_back(segment);
      continue;
    }
    auto parts = PartsInside(archive, segment, range, rule);
    if (parts.error) return {{}, std::move(parts.error)};
    within.insert(within.end(), parts.value.begin(), parts.value.end());
  }
  // Without predicted passes, the pass starts from the stored segments and the rebuilt parts are
  // left as they are.
  if (!rule.Predicted().empty()) StartPassesByRule(within, rule);
  return {std::move(within), {}};
}

ArchiveResult<std::vector<ChannelStats>> ChannelStatsOf(const Archive& archive, int channel,
                                                        StatsGrouping grouping,
                                                        const TimeRange& range,
                                                        const PassRule& rule) {
  auto segments = SegmentsWithin(archive, range, rule);
  if (segments.error) return {{}, std::move(segments.error)};

  std::vector<ChannelStats> stats;
  UtcSeconds group;  // the pass's start, or the day
  double sum = 0;
  // close turns the running sum into the last group's mean. It runs before each new group opens
  // and once at the end, and does nothing while there is no group.
  const auto close = [&] {
    if (!stats.empty()) stats.back().mean = sum / static_cast<double>(stats.back().frames);
  };
  for (const Segment& segment : segments.value) {
    const SegmentFigures& figures = segment.figures[channel];
    const UtcSeconds day = std::chrono::floor<std::chrono::days>(segment.start);
    // By pass, segments group on their pass start. By day, they group on the UTC midnight of their
    // first frame, so a segment from 23:58 to 00:03 counts entirely toward the earlier day.
    const UtcSeconds segment_group = grouping == StatsGrouping::kPass ? segment.pass_start : day;
    if (stats.empty() || segment_group != group) {
      close();
      group = segment_group;
      sum = 0;
      // Under kPass a group is labelled with its first segment's start rather than its pass start,
      // which can lie before the range.
      stats.push_back(
          {grouping == StatsGrouping::kPass ? segment.start : day, 0, figures.min, figures.max, 0});
    }
    ChannelStats& current = stats.back();
    current.frames += segment.frames;
    current.min = std::min(current.min, figures.min);
    current.max = std::max(current.max, figures.max);
    // The mean is weighted by frames: a segment of 10 frames summing 50 and another of 30 frames
    // summing 30 give 80 / 40 = 2.
    sum += figures.sum;
  }
  close();
  return {std::move(stats), {}};
}

}  // namespace zarvo
