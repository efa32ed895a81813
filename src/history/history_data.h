#pragma once

#include <array>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "archive/archive.h"
#include "archive/pass_grouping.h"
#include "archive/segment.h"
#include "history/history_period.h"
#include "history/history_pieces.h"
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

  // What `view` drawn `columns` wide wants read: its frames or buckets for
  // half a view more on each side, for the next pan (frames for the view
  // alone where so many would be too many). Segments need no reading.
  HistoryRead ReadFor(TimeSpan view, int columns) const;
  // Whether a piece at hand serves `level` over `view`.
  bool Holds(HistoryLevel level, TimeSpan view) const { return pieces_.Serve(level, view); }
  // Keeps a piece read (ReadHistoryPiece, of Range()) for the views it serves.
  void Keep(HistoryPiece piece) { pieces_.Keep(std::move(piece)); }
  // Lets go of the pieces read: the archive has changed.
  void ForgetPieces() { pieces_.Clear(); }

  // Samples of `channels` (up to kMostPlottedChannels) in time order,
  // covering `view`, of what is at hand without reading: as fine as the view
  // wants where a piece serves it, else the buckets of a piece that does, or
  // the period's segments. Level() tells which.
  std::span<const HistorySample> SamplesAtHand(const std::vector<int>& channels, TimeSpan view,
                                               int columns);
  // As SamplesAtHand, the piece the view wants read first where none serves
  // it and it holds no more than `read_at_once` frames.
  ArchiveResult<std::span<const HistorySample>> SamplesFor(
      const Archive& archive, const std::vector<int>& channels, TimeSpan view, int columns,
      long long read_at_once = std::numeric_limits<long long>::max());
  // What the samples handed out last were made of.
  HistoryLevel Level() const { return level_; }

 private:
  long long FramesWithin(TimeSpan span) const;
  std::vector<UtcSeconds> HeardStarts() const;

  TimeRange range_;
  long long frame_budget_ = kFrameBudget;
  std::vector<Segment> segments_;
  std::vector<HistoryPass> heard_;
  PassRule predicted_;  // the passes whose AOS is in the period
  double min_elevation_ = 0;
  std::vector<HistoryPass> passes_;
  long long frames_ = 0;

  HistoryLevel level_ = HistoryLevel::kSegments;
  HistoryPieces pieces_;
  std::vector<int> segment_channels_;
  std::vector<HistorySample> segment_samples_;
};

}  // namespace zarvo
