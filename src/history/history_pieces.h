#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "archive/archive.h"
#include "archive/segment.h"
#include "history/history_points.h"

namespace zarvo {

// What the History window reads of a view: each frame, the archive's
// buckets, or the period's segments.
enum class HistoryLevel { kFrames, kBuckets, kSegments };

// A part of the archive a view needs beyond the period's segments: its
// frames or buckets over `span`.
struct HistoryRead {
  HistoryLevel level = HistoryLevel::kSegments;
  TimeSpan span;

  friend bool operator==(const HistoryRead&, const HistoryRead&) = default;
};

struct HistoryFrame {
  UtcSeconds utc;
  RawBytes raw_bytes;
};

// What a HistoryRead found, and its samples of some channels.
struct HistoryPiece {
  HistoryRead read;
  std::vector<HistoryFrame> frames;  // kFrames
  std::vector<Segment> buckets;      // kBuckets
  std::vector<int> channels;         // none: not sampled yet
  std::vector<HistorySample> samples;
};

// The frames or buckets of `read` within `period`, with their samples of
// `channels` where there are any: made where the reading is.
ArchiveResult<HistoryPiece> ReadHistoryPiece(const Archive& archive, const TimeRange& period,
                                             const HistoryRead& read,
                                             const std::vector<int>& channels = {});

// Makes the samples of `piece` for `channels` (at least one).
void SamplePiece(HistoryPiece& piece, const std::vector<int>& channels);

// The part of `period` from the first whole second in `span` to just after it.
TimeRange PeriodPart(const TimeRange& period, TimeSpan span);

// The last few pieces read, whether on the window's thread or ahead of the
// user on another, each with its samples of the channels last asked for.
class HistoryPieces {
 public:
  // Enough for a view and its neighbours: zoomed in, out, panned either way.
  static constexpr std::size_t kKept = 6;

  // Keeps `piece`; the one used longest ago goes beyond kKept.
  void Keep(HistoryPiece piece);
  void Clear() { kept_.clear(); }

  // Whether a piece serves `view` at `level`: one of that level covering it,
  // or frames, which serve any view they cover.
  bool Serve(HistoryLevel level, TimeSpan view) const;
  // The samples of `channels` of a piece serving `view` at `level`, made
  // anew where the piece holds those of other channels; none where no piece
  // serves it.
  const std::vector<HistorySample>* SamplesFor(HistoryLevel level, TimeSpan view,
                                               const std::vector<int>& channels);

 private:
  std::optional<std::size_t> Serving(HistoryLevel level, TimeSpan view) const;

  std::vector<HistoryPiece> kept_;  // the one used last at the end
};

// A summary's samples of `channels`.
HistorySample SampleOf(const Segment& summary, const std::vector<int>& channels);

}  // namespace zarvo
