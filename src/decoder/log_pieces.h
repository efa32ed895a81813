#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "decoder/file_blocks.h"
#include "decoder/kiss_splitter.h"
#include "decoder/mapped_read.h"
#include "decoder/thread_on_another_core.h"

namespace zarvo {

// A long log whose frames beyond some point are only counted (the table is
// full and nobody looks at each frame) is counted on two cores, in pieces
// that begin and end at cuts.

// Finds where a log may be cut so that a reader that starts after the cut
// meets, from there on, the frames a reader of the whole log meets: at a FEND
// that follows any other byte. Such a FEND ends whatever came before it, a
// frame or bytes skipped, so either reader is between frames after it.
class LogCut {
 public:
  // Finds the first cut at or after offset `from`.
  explicit LogCut(std::uint64_t from) : from_(from) {}

  // Looks through the log's next block, which starts at `offset`. Blocks
  // come in order, from any offset before `from` on. Returns the cut's offset
  // once a block holds it.
  std::optional<std::uint64_t> Look(std::string_view block, std::uint64_t offset);
  // Looks as Look does, and ends `block` with the cut when it holds it.
  std::optional<std::uint64_t> EndAtCut(std::string_view& block, std::uint64_t offset) {
    const std::optional<std::uint64_t> cut = Look(block, offset);
    if (cut) block = block.substr(0, static_cast<std::size_t>(*cut + 1 - offset));
    return cut;
  }

 private:
  std::uint64_t from_;
  unsigned char before_ = kFend;  // the byte before the block; the log's first has none
};

// What counting a stretch of a log found.
struct CountedFrames {
  long long telemetry_frames = 0;
  long long stamps = 0;
  std::string last_stamp;  // "" when the stretch holds none
  bool cut_short = false;  // the log ends inside a frame
  bool stopped = false;    // ended early, as go_on asked
  int error = 0;           // errno of a failed read
  // The end of what was read in place; 0 when nothing was.
  std::uint64_t read_to = 0;
};

// Where a count runs and what it tells as it goes.
struct CountStretch {
  // The count starts after the first cut at or after `from`; the bytes up to
  // that cut belong to the reader of the frames before, which ends its frame
  // there (`lead_in`, when there is one).
  std::uint64_t from = 0;
  BlockConsumer lead_in;
  // It ends with the first cut at or after `to` (no sooner than `from`), or
  // at the log's end.
  std::uint64_t to = UINT64_MAX;
  std::size_t block_bytes = kLogBlockBytes;
  // Told after each block; false stops the count there.
  std::function<bool()> go_on;
  // The bytes counted so far, for telling progress.
  std::atomic<std::uint64_t>* bytes_counted = nullptr;
};

// Counts the frames of a stretch of a seekable log on the calling thread, as
// a reader that only counts would meet them there; most of the bytes are read
// in place from `whole` (see LogFile::Map).
CountedFrames CountFrames(const LogFile& file, const MappedStretch& whole,
                          const CountStretch& stretch);

// The pieces of a log counted from both ends until the two meet: the front
// by the reader of the log once it only counts, the back by a thread of its
// own. Piece k runs from after the first cut at or after k * piece_bytes up
// to and including the first cut at or after (k + 1) * piece_bytes; the
// front's first piece, from where its reader began to count.
class PieceCount {
 public:
  struct Sizes {
    std::uint64_t piece_bytes;
    std::size_t block_bytes;
    // Each end lets go of the pages it has read once they make this many
    // bytes, and when it ends: letting go holds up the other end's reading,
    // each time, so it is done seldom.
    std::uint64_t let_go_bytes;
  };

  // Starts counting from the back at once.
  PieceCount(const LogFile& file, const Sizes& sizes);
  PieceCount(const PieceCount&) = delete;
  PieceCount& operator=(const PieceCount&) = delete;
  ~PieceCount() { Stop(); }

  std::uint64_t PieceBytes() const { return piece_bytes_; }
  // The piece that holds the byte at `offset`.
  std::size_t PieceAt(std::uint64_t offset) const {
    return static_cast<std::size_t>(offset / piece_bytes_);
  }

  // Claims for the front every piece up to `piece`; false when the back has
  // one of them already, and then those short of the back's are claimed.
  bool ClaimFront(std::size_t piece);
  // The first of the back's pieces.
  std::size_t BackStart();
  // Counts on the calling thread the rest of the front's last piece from
  // after the first cut at or after `from` (see CountStretch), then the
  // pieces after it until the back is met.
  void CountFront(std::uint64_t from, const BlockConsumer& lead_in,
                  const std::function<bool()>& go_on);

  // Stops the back: its counts are not wanted.
  void Stop() { stop_ = true; }
  // How far both ends have counted, for telling progress.
  std::uint64_t BytesCounted() const { return bytes_counted_.load(std::memory_order_relaxed); }
  // The counts of the pieces in order, once the back has ended; each piece
  // appears once, the front's first rest first.
  std::vector<CountedFrames> Result();

 private:
  // The next piece for the back, while it has not met the front.
  std::optional<std::size_t> ClaimBack();
  void CountBack();
  CountStretch Piece(std::size_t piece, std::function<bool()> go_on);
  // The pages an end has read in place and not let go yet: bytes [begin, end).
  struct HeldPages {
    std::uint64_t begin = UINT64_MAX;
    std::uint64_t end = 0;
  };
  // Adds to `held` what `piece` read in place (a piece may read on beyond
  // its end, to the next cut), and lets go of it all once it is long
  // enough, or at the `last` piece.
  void Hold(HeldPages& held, std::size_t piece, bool last);

  const LogFile& file_;
  const MappedStretch whole_;  // made before the back starts, shared by both ends
  const std::uint64_t piece_bytes_;
  const std::size_t block_bytes_;
  const std::uint64_t let_go_bytes_;
  const std::size_t piece_count_;
  std::mutex mutex_;
  std::size_t front_ = 0;  // the front's pieces are those up to here, guarded by mutex_
  std::size_t back_;       // the back's are those from here on, guarded by mutex_
  std::vector<CountedFrames> counted_;  // one for each piece
  std::atomic<bool> stop_ = false;
  std::atomic<std::uint64_t> bytes_counted_ = 0;
  // Each used by its end only.
  HeldPages front_held_;
  HeldPages back_held_;
  ThreadOnAnotherCore back_thread_;  // last: joined before the rest goes away
};

}  // namespace zarvo
