#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <latch>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "decoder/file_blocks.h"
#include "decoder/kiss_splitter.h"

namespace zarvo {

// A long log whose frames beyond some point are only counted (the table is
// full and nobody looks at each frame) is read on two cores: while the
// caller reads up to a cut near the middle, a second thread counts the
// frames after it.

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
  int error = 0;           // errno of a failed read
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
// a reader that only counts would meet them there.
CountedFrames CountFrames(const LogFile& file, const CountStretch& stretch);

// Counts, on a thread of its own, the frames of a seekable log after its
// first cut at or after `from`; nothing when it has none.
class SecondHalfCount {
 public:
  SecondHalfCount(const LogFile& file, std::uint64_t from, std::size_t block_bytes);
  SecondHalfCount(const SecondHalfCount&) = delete;
  SecondHalfCount& operator=(const SecondHalfCount&) = delete;
  ~SecondHalfCount() { Stop(); }

  // Stops a count still running: its result is not wanted.
  void Stop() { stop_ = true; }
  // How far the count has come, for telling progress.
  std::uint64_t BytesCounted() const { return bytes_counted_.load(std::memory_order_relaxed); }
  // Waits for the count to end.
  CountedFrames Result() {
    thread_.join();
    return counted_;
  }

 private:
  std::atomic<bool> stop_ = false;
  std::atomic<std::uint64_t> bytes_counted_ = 0;
  CountedFrames counted_;
  std::latch placed_{1};  // the thread starts once it has been placed on a core
  std::jthread thread_;  // last: joined before the rest goes away
};

}  // namespace zarvo
