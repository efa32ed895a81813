#include "history/history_data.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "archive/channel_stats.h"
#include "archive/pass_list.h"

namespace zarvo {
namespace {

double Seconds(UtcSeconds time) { return static_cast<double>(time.time_since_epoch().count()); }

std::vector<HistoryPass> PassesOf(std::span<const Segment> segments) {
  std::vector<HistoryPass> passes;
  const Segment* previous = nullptr;
  for (const Segment& segment : segments) {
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
      if (previous != nullptr && segment.pass_start == previous->pass_start) {
        figures.sum += more.sum;
      }
    }
    previous = &segment;
  }
  return passes;
}

HistorySample SampleOf(const Segment& summary, const std::vector<int>& channels) {
  HistorySample sample{summary.start, summary.end, summary.frames, {}};
  for (std::size_t i = 0; i < std::min(channels.size(), sample.values.size()); ++i) {
    const SegmentFigures& figures = summary.figures[channels[i]];
    sample.values[i] = {figures.min, figures.max, figures.sum};
  }
  return sample;
}

}  // namespace

HistoryLevel LevelFor(double seconds_per_column, long long frames_in_view, long long frame_budget) {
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
    missed.push_back({pass.aos, pass.los, 0, {}, pass.max_elevation_deg});
  }
  passes_.clear();
  passes_.reserve(heard_.size() + missed.size());
  std::ranges::merge(heard_, missed, std::back_inserter(passes_), {}, &HistoryPass::start,
                     &HistoryPass::start);
}

std::string HistoryData::HeardText() const {
  if (!Predicted()) return {};
  long long above = 0;
  for (const PredictedPass& pass : predicted_.Predicted())
    above += pass.max_elevation_deg >= min_elevation_;
  const auto missed = MissedPasses(predicted_, HeardStarts(), {}, min_elevation_).size();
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
  return static_cast<std::size_t>(std::ranges::lower_bound(passes_, time, {}, &HistoryPass::end) -
                                  passes_.begin());
}

long long HistoryData::FramesWithin(TimeSpan span) const {
  const auto first = std::ranges::lower_bound(segments_, span.from, {},
                                              [](const Segment& s) { return Seconds(s.end); });
  long long frames = 0;
  for (auto segment = first; segment != segments_.end() && Seconds(segment->start) < span.to;
       ++segment) {
    frames += segment->frames;
  }
  return frames;
}

TimeRange HistoryData::RangeOf(TimeSpan span) const {
  const UtcSeconds from{std::chrono::seconds{static_cast<long long>(std::ceil(span.from))}};
  const UtcSeconds to{std::chrono::seconds{static_cast<long long>(std::ceil(span.to))}};
  return {range_.from ? std::max(*range_.from, from) : from,
          range_.to ? std::min(*range_.to, to) : to};
}

ArchiveResult<std::span<const HistorySample>> HistoryData::SamplesFor(
    const Archive& archive, const std::vector<int>& channels, TimeSpan view, int columns) {
  const HistoryLevel wanted =
      LevelFor(view.Width() / std::max(1, columns), FramesWithin(view), frame_budget_);
  const bool covered = read_span_.from <= view.from && view.to <= read_span_.to;
  // Frames at hand serve any view they cover: they hold no more than a few.
  const bool reusable = wanted != HistoryLevel::kSegments && covered &&
                        (level_ == wanted || level_ == HistoryLevel::kFrames);
  if (wanted == HistoryLevel::kSegments) {
    samples_stale_ |= level_ != HistoryLevel::kSegments;
    level_ = HistoryLevel::kSegments;
    read_span_ = {};
  } else if (!reusable) {
    TimeSpan span{view.from - view.Width() / 2, view.to + view.Width() / 2};
    if (wanted == HistoryLevel::kFrames && FramesWithin(span) > frame_budget_) span = view;
    // A pan reads only what comes into view.
    const bool overlaps =
        level_ == wanted && span.from < read_span_.to && read_span_.from < span.to;
    if (!overlaps) {
      frames_read_.clear();
      buckets_read_.clear();
      read_span_ = {span.from, span.from};
    }
    level_ = wanted;
    if (auto error = ReadAround(archive, span)) {
      read_span_ = {};
      frames_read_.clear();
      buckets_read_.clear();
      return {{}, std::move(error)};
    }
    samples_stale_ = true;
  }
  if (samples_stale_ || channels != sampled_channels_) MakeSamples(channels);
  return {samples_, {}};
}

std::optional<FileError> HistoryData::ReadAround(const Archive& archive, TimeSpan span) {
  std::vector<TimedFrame> frames;
  std::vector<Segment> buckets;
  const auto read = [&](TimeSpan part) {
    if (level_ == HistoryLevel::kFrames) {
      return archive.ForEachFrame(RangeOf(part), [&frames](const ArchivedFrame& frame) {
        frames.push_back({*frame.utc, frame.raw_bytes});
      });
    }
    return archive.ForEachBucket(RangeOf(part),
                                 [&buckets](const Segment& bucket) { buckets.push_back(bucket); });
  };
  if (span.from < read_span_.from) {
    if (auto error = read({span.from, read_span_.from})) return error;
  }
  frames.insert(frames.end(), frames_read_.begin(), frames_read_.end());
  buckets.insert(buckets.end(), buckets_read_.begin(), buckets_read_.end());
  if (span.to > read_span_.to) {
    if (auto error = read({read_span_.to, span.to})) return error;
  }
  // A bucket reaching over the edge of what was read before comes twice.
  buckets.erase(std::unique(buckets.begin(), buckets.end(),
                            [](const Segment& a, const Segment& b) { return a.start == b.start; }),
                buckets.end());
  // What went out of reach goes.
  const TimeRange kept = RangeOf(span);
  std::erase_if(frames, [&kept](const TimedFrame& frame) {
    return frame.utc < *kept.from || frame.utc >= *kept.to;
  });
  std::erase_if(buckets, [&kept](const Segment& bucket) {
    return bucket.end < *kept.from || bucket.start >= *kept.to;
  });
  frames_read_ = std::move(frames);
  buckets_read_ = std::move(buckets);
  read_span_ = span;
  return std::nullopt;
}

void HistoryData::MakeSamples(const std::vector<int>& channels) {
  samples_.clear();
  switch (level_) {
    case HistoryLevel::kFrames:
      samples_.reserve(frames_read_.size());
      for (const TimedFrame& frame : frames_read_) {
        HistorySample& sample = samples_.emplace_back(HistorySample{frame.utc, frame.utc, 1, {}});
        for (std::size_t i = 0; i < std::min(channels.size(), sample.values.size()); ++i) {
          const double value = ShownValueIn(channels[i], frame.raw_bytes);
          sample.values[i] = {value, value, value};
        }
      }
      break;
    case HistoryLevel::kBuckets:
      samples_.reserve(buckets_read_.size());
      for (const Segment& bucket : buckets_read_) samples_.push_back(SampleOf(bucket, channels));
      break;
    case HistoryLevel::kSegments:
      samples_.reserve(segments_.size());
      for (const Segment& segment : segments_) samples_.push_back(SampleOf(segment, channels));
      break;
  }
  sampled_channels_ = channels;
  samples_stale_ = false;
}

}  // namespace zarvo
