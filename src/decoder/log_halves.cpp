/*
 * Splits the counting of a long KISS log at a cut, so that a second thread can count the frames
 * after it. LogCut scans blocks, given in order, for the first FEND at or after an offset that
 * follows a byte other than FEND, and carries each block's last byte into the next. CountFrames
 * first reads small blocks up to the first cut and hands their bytes to the lead-in reader. It
 * then counts frames with a counting-only KissLogReader until the second cut or the log's end.
 * SecondHalfCount runs CountFrames on a jthread that waits on a latch until the starting thread
 * has moved it off its own core.
 */
#include "decoder/log_halves.h"

#include <pthread.h>
#include <sched.h>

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

cpu_set_t CoresAllowed() {
  cpu_set_t cores;
  CPU_ZERO(&cores);
  ::sched_getaffinity(0, sizeof cores, &cores);
  return cores;
}

// A new thread waits on the core of the thread that started it until an idle
// core takes it over, which may take milliseconds, a good part of a count.
// It is therefore started on one of the other cores.
void KeepOffThisCore(pthread_t thread, cpu_set_t others) {
  const int here = ::sched_getcpu();
  // sched_getcpu gives -1 on failure. A thread on a core outside the allowed set is left where it
  // is, and when no other allowed core remains, the affinity is not changed.
  if (here < 0 || !CPU_ISSET(here, &others)) return;
  CPU_CLR(here, &others);
  if (CPU_COUNT(&others) > 0) ::pthread_setaffinity_np(thread, sizeof others, &others);
}

}  // namespace

std::optional<std::uint64_t> LogCut::Look(std::string_view block, std::uint64_t offset) {
  if (block.empty()) return std::nullopt;
  // Scanning starts at `from_` within the block, capped at the block's size, or at 0 when the
  // block starts at or after it. For from_ = 100 and a block at offset 99, it starts at index 1,
  // so index 0 serves only as the byte before.
  std::size_t at = from_ > offset ? static_cast<std::size_t>(std::min<std::uint64_t>(
                                        from_ - offset, block.size()))
                                  : 0;
  while (at < block.size()) {
    const void* fend = std::memchr(block.data() + at, kFend, block.size() - at);
    if (fend == nullptr) break;
    at = static_cast<std::size_t>(static_cast<const char*>(fend) - block.data());
    // A FEND at index 0 is judged by the previous block's last byte. Before any block that byte is
    // FEND, so a FEND that is the log's very first byte is no cut.
    const auto before = at == 0 ? before_ : static_cast<unsigned char>(block[at - 1]);
    if (before != kFend) return offset + at;
    ++at;
  }
  // Only a block without a cut gets this far, so the next block is judged from this block's last
  // byte.
  before_ = static_cast<unsigned char>(block.back());
  return std::nullopt;
}

CountedFrames CountFrames(const LogFile& file, const CountStretch& stretch) {
  LogCut first_cut(stretch.from);
  LogCut last_cut(stretch.to);
  std::optional<std::uint64_t> start;
  std::optional<std::uint64_t> end;
  CountedFrames counted;

  // Up to the first cut, read and handed over: it lies a few bytes on.
  constexpr std::size_t kLeadInBlockBytes = 4096;
  std::uint64_t offset = stretch.from > 0 ? stretch.from - 1 : 0;  // tells whether `from` is a cut
  counted.error = file.ReadRange(
      offset, file.Size(),
      [&](std::string_view block) {
        const std::uint64_t block_offset = offset;
        offset += block.size();
        start = first_cut.Look(block, block_offset);
        // The block is ended at the cut, inclusive: the lead-in gets no bytes of the next frame,
        // and the last cut is not looked for beyond the first.
        if (start) block = block.substr(0, static_cast<std::size_t>(*start + 1 - block_offset));
        end = last_cut.Look(block, block_offset);
        // The byte at from - 1 is read only to judge a cut at `from` and is never handed to the
        // lead-in.
        const std::uint64_t lead_in_from = std::max(block_offset, stretch.from);
        if (stretch.lead_in && offset > lead_in_from) {
          stretch.lead_in(block.substr(static_cast<std::size_t>(lead_in_from - block_offset)));
        }
        return !start && (!stretch.go_on || stretch.go_on());
      },
      std::min(kLeadInBlockBytes, stretch.block_bytes));
  // No first cut, a last cut met during the lead-in, or a failed read leave the counts at zero.
  if (!start || end || counted.error != 0) return counted;

  // Then counted where the file's pages lie.
  CountingSink sink;
  KissLogReader<CountingSink> reader(sink);
  offset = *start + 1;
  counted.error = file.ReadInPlace(
      offset, file.Size(),
      [&](std::string_view block) {
        const std::uint64_t block_offset = offset;
        offset += block.size();
        end = last_cut.Look(block, block_offset);
        if (end) block = block.substr(0, static_cast<std::size_t>(*end + 1 - block_offset));
        reader.Feed(block);
        if (stretch.bytes_counted != nullptr) {
          stretch.bytes_counted->fetch_add(block.size(), std::memory_order_relaxed);
        }
        return !end && (!stretch.go_on || stretch.go_on());
      },
      stretch.block_bytes);
  // Cut short only when the log ends without a last cut, without a read error and with a frame
  // still open.
  counted.cut_short = !end && counted.error == 0 && reader.Finish();
  counted.telemetry_frames = sink.telemetry_frames;
  counted.stamps = sink.stamps;
  counted.last_stamp = reader.StampText();
  return counted;
}

SecondHalfCount::SecondHalfCount(const LogFile& file, std::uint64_t from, std::size_t block_bytes) {
  const cpu_set_t cores = CoresAllowed();
  thread_ = std::jthread([this, &file, from, block_bytes, cores] {
    // Runs only after KeepOffThisCore has placed the thread, then widens its affinity back to
    // every core the constructor found allowed.
    placed_.wait();
    ::pthread_setaffinity_np(::pthread_self(), sizeof cores, &cores);
    counted_ = CountFrames(file, {.from = from,
                                  .lead_in = {},
                                  .block_bytes = block_bytes,
                                  .go_on = [this] { return !stop_; },
                                  .bytes_counted = &bytes_counted_});
  });
  KeepOffThisCore(thread_.native_handle(), cores);
  placed_.count_down();
}

}  // namespace zarvo
