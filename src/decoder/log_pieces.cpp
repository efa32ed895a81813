#include "decoder/log_pieces.h"

#include <algorithm>
#include <cstring>

#include "decoder/kiss_reader.h"

namespace zarvo {
namespace {

// Frames that are only counted, as a full table counts them.
struct CountingSink {
  void OnStamp(std::string_view) { ++stamps; }
  void OnTelemetry(std::string_view, std::string_view) { ++telemetry_frames; }
  bool NeedsTelemetryText() const { return false; }

  long long telemetry_frames = 0;
  long long stamps = 0;
};

}  // namespace

std::optional<std::uint64_t> LogCut::Look(std::string_view block, std::uint64_t offset) {
  if (block.empty()) return std::nullopt;
  std::size_t at = from_ > offset ? static_cast<std::size_t>(std::min<std::uint64_t>(
                                        from_ - offset, block.size()))
                                  : 0;
  while (at < block.size()) {
    const void* fend = std::memchr(block.data() + at, kFend, block.size() - at);
    if (fend == nullptr) break;
    at = static_cast<std::size_t>(static_cast<const char*>(fend) - block.data());
    const auto before = at == 0 ? before_ : static_cast<unsigned char>(block[at - 1]);
    if (before != kFend) return offset + at;
    ++at;
  }
  before_ = static_cast<unsigned char>(block.back());
  return std::nullopt;
}

CountedFrames CountFrames(const LogFile& file, const MappedStretch& whole,
                          const CountStretch& stretch) {
  LogCut first_cut(stretch.from);
  LogCut last_cut(stretch.to);
  std::optional<std::uint64_t> start;
  std::optional<std::uint64_t> end;
  CountedFrames counted;

  // Up to the first cut, read and handed over: it mostly lies a few bytes
  // on. Without a reader to hand the bytes to, it is looked for up to `to`
  // only: with no cut in between, the first after `from` is the first after
  // `to` as well, and the stretch holds nothing (so a long stretch without a
  // cut is read once, not once for each piece over it).
  constexpr std::size_t kLeadInBlockBytes = 4096;
  const std::uint64_t search_end =
      stretch.lead_in || stretch.to >= file.Size() ? file.Size() : stretch.to + 1;
  std::uint64_t offset = stretch.from > 0 ? stretch.from - 1 : 0;  // tells whether `from` is a cut
  counted.error = file.ReadRange(
      offset, search_end,
      [&](std::string_view block) {
        const std::uint64_t block_offset = offset;
        offset += block.size();
        start = first_cut.EndAtCut(block, block_offset);
        end = last_cut.Look(block, block_offset);
        const std::uint64_t lead_in_from = std::max(block_offset, stretch.from);
        // The reader handed the bytes tells progress and may stop the count.
        const bool go_on =
            stretch.lead_in && offset > lead_in_from
                ? stretch.lead_in(block.substr(static_cast<std::size_t>(lead_in_from - block_offset)))
                : start || !stretch.go_on || stretch.go_on();
        counted.stopped = !go_on;
        return go_on && !start;
      },
      std::min(kLeadInBlockBytes, stretch.block_bytes));
  if (!start || end || counted.error != 0 || counted.stopped) return counted;

  // Then counted where the file's pages lie.
  CountingSink sink;
  KissLogReader<CountingSink> reader(sink);
  offset = *start + 1;
  counted.error = file.ReadInPlace(
      whole, offset, file.Size(),
      [&](std::string_view block) {
        const std::uint64_t block_offset = offset;
        end = last_cut.EndAtCut(block, block_offset);
        offset += block.size();
        reader.Feed(block);
        if (stretch.bytes_counted != nullptr) {
          stretch.bytes_counted->fetch_add(block.size(), std::memory_order_relaxed);
        }
        if (end) return false;
        counted.stopped = stretch.go_on && !stretch.go_on();
        return !counted.stopped;
      },
      stretch.block_bytes);
  counted.read_to = offset;
  counted.cut_short = !end && counted.error == 0 && !counted.stopped && reader.Finish();
  counted.telemetry_frames = sink.telemetry_frames;
  counted.stamps = sink.stamps;
  counted.last_stamp = reader.StampText();
  return counted;
}

PieceCount::PieceCount(const LogFile& file, const Sizes& sizes)
    : file_(file),
      whole_(file.Map()),
      piece_bytes_(std::max<std::uint64_t>(sizes.piece_bytes, 1)),
      block_bytes_(sizes.block_bytes),
      let_go_bytes_(sizes.let_go_bytes),
      piece_count_(std::max<std::size_t>(1, (file.Size() + piece_bytes_ - 1) / piece_bytes_)),
      back_(piece_count_),
      counted_(piece_count_),
      back_thread_([this] { CountBack(); }) {}

bool PieceCount::ClaimFront(std::size_t piece) {
  const std::lock_guard lock(mutex_);
  // Short of the back's, the pieces are the front's all the same.
  front_ = std::max(front_, std::min(piece, back_ - 1));
  return piece < back_;
}

std::size_t PieceCount::BackStart() {
  const std::lock_guard lock(mutex_);
  return back_;
}

std::optional<std::size_t> PieceCount::ClaimBack() {
  const std::lock_guard lock(mutex_);
  if (back_ <= front_ + 1) return std::nullopt;
  return --back_;
}

CountStretch PieceCount::Piece(std::size_t piece, std::function<bool()> go_on) {
  return {.from = piece * piece_bytes_,
          .lead_in = {},
          .to = (piece + 1) * piece_bytes_,
          .block_bytes = block_bytes_,
          .go_on = std::move(go_on),
          .bytes_counted = &bytes_counted_};
}

void PieceCount::Hold(HeldPages& held, std::size_t piece, bool last) {
  held.begin = std::min(held.begin, piece * piece_bytes_);
  held.end = std::max(held.end, counted_[piece].read_to);
  if (held.begin >= held.end || (!last && held.end - held.begin < let_go_bytes_)) return;
  whole_.LetGo(held.begin, held.end);
  held = {};
}

void PieceCount::CountBack() {
  std::optional<std::size_t> counted;  // the last piece counted
  while (!stop_) {
    const std::optional<std::size_t> piece = ClaimBack();
    if (!piece) break;
    counted_[*piece] = CountFrames(file_, whole_, Piece(*piece, [this] { return !stop_; }));
    Hold(back_held_, *piece, false);
    counted = piece;
  }
  // Both ends let go of their pages as they end, rather than one after the
  // other when the mapping goes.
  if (counted) Hold(back_held_, *counted, true);
}

void PieceCount::CountFront(std::uint64_t from, const BlockConsumer& lead_in,
                            const std::function<bool()>& go_on) {
  // The last piece claimed; `from` may lie beyond it, short of the back's
  // first cut, and then only that stretch is left.
  std::size_t piece = 0;
  {
    const std::lock_guard lock(mutex_);
    piece = front_;
  }
  CountStretch rest = Piece(piece, go_on);
  rest.from = from;
  rest.lead_in = lead_in;
  rest.to = std::max(rest.to, from);
  counted_[piece] = CountFrames(file_, whole_, rest);
  while (counted_[piece].error == 0 && !counted_[piece].stopped && ClaimFront(piece + 1)) {
    Hold(front_held_, piece, false);
    ++piece;
    counted_[piece] = CountFrames(file_, whole_, Piece(piece, go_on));
  }
  if (counted_[piece].error != 0) Stop();  // the read fails: the back's counts are not wanted
  Hold(front_held_, piece, true);
}

std::vector<CountedFrames> PieceCount::Result() {
  back_thread_.Join();
  return std::move(counted_);
}

}  // namespace zarvo
