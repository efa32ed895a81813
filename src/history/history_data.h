#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "archive/archive.h"
#include "archive/pass_grouping.h"
#include "archive/segment.h"
#include "history/history_period.h"
#include "history/history_points.h"

namespace zarvo {

// A pass as the History window lists it: its frames within the period; or a
// predicted pass no frame was heard in (missed), from its AOS to its LOS.
struct HistoryPass {
  UtcSeconds start;  // the first frame's time
  UtcSeconds end;    // the last frame's
  long long frames = 0;
  std::array<SegmentFigures, kChannelCount> figures{};
  std::optional<double> max_elevation;  // degrees, of a predicted pass

  bool Missed() const { return frames == 0; }
};

// What the History window reads of a view: each frame, the archive's
// buckets, or the period's segments.
enum class HistoryLevel { kFrames, kBuckets, kSegments };

// A view holding no more frames than this reads them all: a few
// milliseconds' worth.
inline constexpr long long kFrameBudget = 30'000;
// Columns at least this long take segments, which cover a pass of some 15
// minutes; shorter ones take the five-minute buckets.
inline constexpr double kSegmentColumnSeconds = 30 * 60;

// The coarsest reading that still shows each pixel column its own frames,
// or the frames themselves where they are no more than `frame_budget`.
HistoryLevel LevelFor(double seconds_per_column, long long frames_in_view,
                      long long frame_budget = kFrameBudget);

// One period of the archive as the History window shows it: its passes, and
// the chosen channels' samples for whatever part of it is in view.
//
//   auto read = HistoryData::Read(archive, range);       // the pass list
//   auto samples = read.value.SamplesFor(archive, {3}, view, 800);
//   std::vector<HistoryPoint> points = HistoryPoints(*samples.value, view, 800);
class HistoryData {
 public:
  // Reads the period's segments, of which its passes are made by `rule`. A
  // view holding up to `frame_budget` frames reads them all.
  static ArchiveResult<HistoryData> Read(const Archive& archive, const TimeRange& range,
                                         long long frame_budget = kFrameBudget,
                                         const PassRule& rule = PassesByGaps());

  const TimeRange& Range() const { return range_; }
  // The passes heard and, among them, the predicted passes of the period
  // missed that rise to MinElevation() or higher, in time order.
  const std::vector<HistoryPass>& Passes() const { return passes_; }
  double MinElevation() const { return min_elevation_; }
  void SetMinElevation(double degrees);
  // Whether the period has passes predicted.
  bool Predicted() const { return !predicted_.Predicted().empty(); }
  // "142 of 171 passes above 10° heard"; empty without predicted passes. UTF-8.
  std::string HeardText() const;
  long long Frames() const { return frames_; }
  std::optional<FrameTimes> Times() const;

  // The index of the pass holding the frame at `time`, or of the first pass
  // after it; Passes().size() when none follows.
  std::size_t PassFrom(UtcSeconds time) const;

  // Samples of `channels` (up to kMostPlottedChannels) in time order, fine
  // enough for `view` drawn `columns` wide and covering it. What was read
  // for the view before is used again while it covers the view and is fine
  // enough; the archive is read only when not, and then only for what was not
  // read yet. Frames and buckets are read for half a view more on each side,
  // for the next pan.
  ArchiveResult<std::span<const HistorySample>> SamplesFor(const Archive& archive,
                                                           const std::vector<int>& channels,
                                                           TimeSpan view, int columns);
  // What the samples handed out last were made of.
  HistoryLevel Level() const { return level_; }

 private:
  struct TimedFrame {
    UtcSeconds utc;
    RawBytes raw_bytes;
  };

  long long FramesWithin(TimeSpan span) const;
  std::vector<UtcSeconds> HeardStarts() const;
  // The part of the period from the first whole second in `span` to just after it.
  TimeRange RangeOf(TimeSpan span) const;
  // Reads the frames or buckets of `span` that were not read yet, and lets
  // go of those outside it.
  std::optional<FileError> ReadAround(const Archive& archive, TimeSpan span);
  void MakeSamples(const std::vector<int>& channels);

  TimeRange range_;
  long long frame_budget_ = kFrameBudget;
  std::vector<Segment> segments_;
  std::vector<HistoryPass> heard_;
  PassRule predicted_;  // the passes whose AOS is in the period
  double min_elevation_ = 0;
  std::vector<HistoryPass> passes_;
  long long frames_ = 0;

  HistoryLevel level_ = HistoryLevel::kSegments;
  TimeSpan read_span_;  // what the frames or buckets read cover
  std::vector<TimedFrame> frames_read_;
  std::vector<Segment> buckets_read_;
  std::vector<int> sampled_channels_;
  bool samples_stale_ = true;
  std::vector<HistorySample> samples_;
};

}  // namespace zarvo
