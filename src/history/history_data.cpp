/*
 * Holds one archive period for the History window. Read groups its segments into heard passes,
 * keeps the predicted passes whose AOS lies in the period, and SetMinElevation merges in the
 * missed ones above a threshold. For a view, the level of frames, buckets or segments is chosen by
 * the frames in view and the seconds per pixel column. Frame and bucket pieces are read from the
 * archive and kept in pieces_, while segment samples are built from the segments held and cached
 * per channel list.
 */
#include "history/history_data.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "archive/channel_stats.h"
#include "archive/pass_list.h"

namespace zarvo {
namespace {

// Whole seconds since the epoch as a double, for comparing with TimeSpan's bounds.
double Seconds(UtcSeconds time) { return static_cast<double>(time.time_since_epoch().count()); }

std::vector<HistoryPass> PassesOf(std::span<const Segment> segments) {
  std::vector<HistoryPass> passes;
  const Segment* previous = nullptr;
  for (const Segment& segment : segments) {
    // A change of pass_start between consecutive segments opens a new pass.
    if (previous == nullptr || segment.pass_start != previous->pass_start) {
      passes.push_back({segment.start, segment.end, 0, segment.figures, {}});
    }
    HistoryPass& pass = passes.back();
    pass.end = segment.end;
    pass.frames += segment.frames;
    for (int channel = 0; channel < kChannelCount; ++channel) {
      SegmentFigures& figures = pass.figures[channel];
      const SegmentFigures& more = segment.figures[channel];
      figures.min = std::min(figures.min, more.min);
      figures.max = std::max(figures.max, more.max);
      // A new pass was just seeded with this segment's figures, sum included; adding the sum again
      // would count it twice.
      if (previous != nullptr && segment.pass_start == previous->pass_start) {
        figures.sum += more.sum;
      }
    }
    previous = &segment;
  }
  return passes;
}

}  // namespace

HistoryLevel LevelFor(double seconds_per_column, long long frames_in_view, long long frame_budget) {
  // With the default budget, 20,000 frames in view give frames; 50,000 give segments at 3,600 s
  // per column and buckets at 60 s.
  if (frames_in_view <= frame_budget) return HistoryLevel::kFrames;
  return seconds_per_column >= kSegmentColumnSeconds ? HistoryLevel::kSegments
                                                     : HistoryLevel::kBuckets;
}

ArchiveResult<HistoryData> HistoryData::Read(const Archive& archive, const TimeRange& range,
                                             long long frame_budget, const PassRule& rule) {
  auto segments = SegmentsWithin(archive, range, rule);
  if (segments.error) return {{}, std::move(segments.error)};
  HistoryData data;
  data.range_ = range;
  data.frame_budget_ = frame_budget;
  data.segments_ = std::move(segments.value);
  data.heard_ = PassesOf(data.segments_);
  for (const Segment& segment : data.segments_) data.frames_ += segment.frames;

  std::vector<PredictedPass> predicted;
  for (const PredictedPass& pass : rule.Predicted()) {
    // The AOS must lie from `from`, inclusive, to `to`, exclusive; an open end admits every pass
    // on that side.
    if ((!range.from || pass.aos >= *range.from) && (!range.to || pass.aos < *range.to)) {
      predicted.push_back(pass);
    }
  }
  data.predicted_ = PassRule(std::move(predicted));
  for (HistoryPass& pass : data.heard_) {
    if (const auto index = rule.PredictedAt(pass.start)) {
      pass.max_elevation = rule.Predicted()[*index].max_elevation_deg;
    }
  }
  // passes_ stays empty until this first runs.
  data.SetMinElevation(0);
  return {std::move(data), {}};
}

std::vector<UtcSeconds> HistoryData::HeardStarts() const {
  std::vector<UtcSeconds> starts;
  starts.reserve(heard_.size());
  for (const HistoryPass& pass : heard_) starts.push_back(pass.start);
  return starts;
}

void HistoryData::SetMinElevation(double degrees) {
  min_elevation_ = degrees;
  std::vector<HistoryPass> missed;
  for (const PredictedPass& pass : MissedPasses(predicted_, HeardStarts(), {}, degrees)) {
    // Each missed pass enters with no frames, so Missed() is true for it.
    missed.push_back({pass.aos, pass.los, 0, {}, pass.max_elevation_deg});
  }
  passes_.clear();
  passes_.reserve(heard_.size() + missed.size());
  // On equal starts the heard pass comes before the missed one.
  std::ranges::merge(heard_, missed, std::back_inserter(passes_), {}, &HistoryPass::start,
                     &HistoryPass::start);
}

std::string HistoryData::HeardText() const {
  if (!Predicted()) return {};
  long long above = 0;
  for (const PredictedPass& pass : predicted_.Predicted())
    above += pass.max_elevation_deg >= min_elevation_;
  const auto missed = MissedPasses(predicted_, HeardStarts(), {}, min_elevation_).size();
  // With 171 passes reaching 10° and 29 missed this gives "142 of 171 passes above 10° heard"; at
  // 0° the "above" part is left out.
  std::string text = std::to_string(above - static_cast<long long>(missed)) + " of " +
                     std::to_string(above) + " passes";
  if (min_elevation_ > 0) text += " above " + std::to_string(std::lround(min_elevation_)) + "°";
  return text + " heard";
}

std::optional<FrameTimes> HistoryData::Times() const {
  if (segments_.empty()) return std::nullopt;
  return FrameTimes{segments_.front().start, segments_.back().end};
}

std::size_t HistoryData::PassFrom(UtcSeconds time) const {
  // The first pass whose end is at or after `time`: with passes ending 10:15 and 11:50, a time of
  // 11:00 gives 1.
  return static_cast<std::size_t>(std::ranges::lower_bound(passes_, time, {}, &HistoryPass::end) -
                                  passes_.begin());
}

long long HistoryData::FramesWithin(TimeSpan span) const {
  // A segment counts whole once it overlaps the span even partly, so the total can exceed the
  // frames strictly inside.
  const auto first = std::ranges::lower_bound(segments_, span.from, {},
                                              [](const Segment& s) { return Seconds(s.end); });
  long long frames = 0;
  for (auto segment = first; segment != segments_.end() && Seconds(segment->start) < span.to;
       ++segment) {
    frames += segment->frames;
  }
  return frames;
}

HistoryRead HistoryData::ReadFor(TimeSpan view, int columns) const {
  const HistoryLevel level =
      LevelFor(view.Width() / std::max(1, columns), FramesWithin(view), frame_budget_);
  if (level == HistoryLevel::kSegments) return {level, {}};
  // Half a view's width on each side: a view of 10:00 to 11:00 asks for 9:30 to 11:30.
  TimeSpan span{view.from - view.Width() / 2, view.to + view.Width() / 2};
  // Buckets keep the margins, but frames that would exceed the budget there shrink back to the
  // view alone.
  if (level == HistoryLevel::kFrames && FramesWithin(span) > frame_budget_) span = view;
  return {level, span};
}

std::span<const HistorySample> HistoryData::SamplesAtHand(const std::vector<int>& channels,
                                                          TimeSpan view, int columns) {
  const HistoryLevel wanted = ReadFor(view, columns).level;
  if (wanted != HistoryLevel::kSegments) {
    // Short of the frames wanted, buckets show more than segments.
    for (const HistoryLevel level : {wanted, HistoryLevel::kBuckets}) {
      if (const std::vector<HistorySample>* samples = pieces_.SamplesFor(level, view, channels)) {
        level_ = level;
        return *samples;
      }
    }
  }
  level_ = HistoryLevel::kSegments;
  // Rebuilt only when the channel list changes or the segment count no longer matches.
  if (segment_channels_ != channels || segment_samples_.size() != segments_.size()) {
    segment_samples_.clear();
    segment_samples_.reserve(segments_.size());
    for (const Segment& segment : segments_)
      segment_samples_.push_back(SampleOf(segment, channels));
    segment_channels_ = channels;
  }
  return segment_samples_;
}

ArchiveResult<std::span<const HistorySample>> HistoryData::SamplesFor(
    const Archive& archive, const std::vector<int>& channels, TimeSpan view, int columns,
    long long read_at_once) {
  const HistoryRead wanted = ReadFor(view, columns);
  // Reads only a piece not yet held and within read_at_once frames; otherwise the samples come
  // from what is at hand, perhaps coarser.
  if (wanted.level != HistoryLevel::kSegments && !Holds(wanted.level, view) &&
      FramesWithin(wanted.span) <= read_at_once) {
    auto piece = ReadHistoryPiece(archive, range_, wanted, channels);
    if (piece.error) return {{}, std::move(piece.error)};
    Keep(std::move(piece.value));
  }
  return {SamplesAtHand(channels, view, columns), {}};
}

}  // namespace zarvo
