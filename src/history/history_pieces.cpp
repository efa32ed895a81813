/*
 * Reads the archive's frames or buckets for a History view and turns them into samples of the
 * chosen channels. It also keeps a small cache of these pieces, ordered by last use.
 * ReadHistoryPiece fills and samples a piece, and Keep stores it in place of any piece with the
 * same read. SamplesFor uses Serving, the lookup shared with Serve, to find a kept piece covering
 * the view. It moves that piece to the back as the one used last, and resamples it only when the
 * channels differ.
 */
#include "history/history_pieces.h"

#include <algorithm>
#include <cmath>

#include "archive/segment.h"

namespace zarvo {
namespace {

bool Covers(TimeSpan outer, TimeSpan inner) {
  return outer.from <= inner.from && inner.to <= outer.to;
}

}  // namespace

TimeRange PeriodPart(const TimeRange& period, TimeSpan span) {
  // Both ends round up. For example, a span of 10.2 to 20.5 gives 11 to 21, and a closed period
  // then clips either end.
  const UtcSeconds from{std::chrono::seconds{static_cast<long long>(std::ceil(span.from))}};
  const UtcSeconds to{std::chrono::seconds{static_cast<long long>(std::ceil(span.to))}};
  return {period.from ? std::max(*period.from, from) : from,
          period.to ? std::min(*period.to, to) : to};
}

ArchiveResult<HistoryPiece> ReadHistoryPiece(const Archive& archive, const TimeRange& period,
                                             const HistoryRead& read,
                                             const std::vector<int>& channels) {
  HistoryPiece piece{read, {}, {}, {}, {}};
  const TimeRange range = PeriodPart(period, read.span);
  std::optional<FileError> error;
  if (read.level == HistoryLevel::kFrames) {
    error = archive.ForEachFrame(range, [&piece](const ArchivedFrame& frame) {
      piece.frames.push_back({*frame.utc, frame.raw_bytes});
    });
  } else if (read.level == HistoryLevel::kBuckets) {
    error = archive.ForEachBucket(
        range, [&piece](const Segment& bucket) { piece.buckets.push_back(bucket); });
  }
  // On a read error the partly filled piece is dropped, and only the error is returned.
  if (error) return {{}, std::move(error)};
  // With no channels the piece stays unsampled, with `channels` empty, and SamplesFor samples it
  // later when asked.
  if (!channels.empty()) SamplePiece(piece, channels);
  return {std::move(piece), {}};
}

void SamplePiece(HistoryPiece& piece, const std::vector<int>& channels) {
  piece.samples.clear();
  piece.samples.reserve(piece.frames.size() + piece.buckets.size());
  for (const HistoryFrame& frame : piece.frames) {
    HistorySample& sample = piece.samples.emplace_back(HistorySample{frame.utc, frame.utc, 1, {}});
    // Only as many channels as there are value slots are taken. A lone frame's min, max and sum
    // all equal its one value.
    for (std::size_t i = 0; i < std::min(channels.size(), sample.values.size()); ++i) {
      const double value = ShownValueIn(channels[i], frame.raw_bytes);
      sample.values[i] = {value, value, value};
    }
  }
  // Buckets follow frames, but a piece holds only the kind its level read.
  for (const Segment& bucket : piece.buckets) piece.samples.push_back(SampleOf(bucket, channels));
  // Recording the channels marks the piece as sampled for them, which SamplesFor compares against.
  piece.channels = channels;
}

HistorySample SampleOf(const Segment& summary, const std::vector<int>& channels) {
  HistorySample sample{summary.start, summary.end, summary.frames, {}};
  for (std::size_t i = 0; i < std::min(channels.size(), sample.values.size()); ++i) {
    // Figures are indexed by channel number, and the sum stays a total that HistoryPoints later
    // divides by the frame count.
    const SegmentFigures& figures = summary.figures[channels[i]];
    sample.values[i] = {figures.min, figures.max, figures.sum};
  }
  return sample;
}

void HistoryPieces::Keep(HistoryPiece piece) {
  // A piece with the same read replaces the earlier one, so no read is kept twice.
  std::erase_if(kept_, [&piece](const HistoryPiece& kept) { return kept.read == piece.read; });
  // The front is the piece used longest ago, because SamplesFor rotates each used piece to the
  // back.
  if (kept_.size() >= kKept) kept_.erase(kept_.begin());
  kept_.push_back(std::move(piece));
}

std::optional<std::size_t> HistoryPieces::Serving(HistoryLevel level, TimeSpan view) const {
  // Segments are never kept as pieces, so nothing serves them.
  if (level == HistoryLevel::kSegments) return std::nullopt;
  // The latest first: a piece read since the archive last changed.
  for (std::size_t i = kept_.size(); i-- > 0;) {
    const HistoryRead& read = kept_[i].read;
    // A frames piece also serves a buckets view that it covers.
    if ((read.level == level || read.level == HistoryLevel::kFrames) && Covers(read.span, view)) {
      return i;
    }
  }
  return std::nullopt;
}

bool HistoryPieces::Serve(HistoryLevel level, TimeSpan view) const {
  return Serving(level, view).has_value();
}

const std::vector<HistorySample>* HistoryPieces::SamplesFor(HistoryLevel level, TimeSpan view,
                                                            const std::vector<int>& channels) {
  const std::optional<std::size_t> serving = Serving(level, view);
  if (!serving) return nullptr;
  // Used now: the last to go.
  std::rotate(kept_.begin() + static_cast<std::ptrdiff_t>(*serving),
              kept_.begin() + static_cast<std::ptrdiff_t>(*serving) + 1, kept_.end());
  HistoryPiece& kept = kept_.back();
  // The returned pointer points into `kept_`, so it stays valid only until the next Keep, Clear or
  // resampling SamplesFor.
  if (kept.channels != channels) SamplePiece(kept, channels);
  return &kept.samples;
}

}  // namespace zarvo
