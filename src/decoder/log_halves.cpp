#include "decoder/log_halves.h"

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

CountedFrames CountFrames(const LogFile& file, const CountStretch& stretch) {
  CountingSink sink;
  KissLogReader<CountingSink> reader(sink);
  LogCut first_cut(stretch.from);
  LogCut last_cut(stretch.to);
  bool counting = false;
  bool ended = false;
  CountedFrames counted;
  // From the byte before `from`, which tells whether a FEND there is a cut.
  std::uint64_t offset = stretch.from > 0 ? stretch.from - 1 : 0;
  counted.error = file.ReadRange(
      offset, file.Size(),
      [&](std::string_view block) {
        const std::uint64_t block_offset = offset;
        offset += block.size();
        const std::optional<std::uint64_t> end = last_cut.Look(block, block_offset);
        if (end) block = block.substr(0, static_cast<std::size_t>(*end + 1 - block_offset));
        if (!counting) {
          const std::uint64_t lead_in_from = std::max(block_offset, stretch.from);
          const std::optional<std::uint64_t> start = first_cut.Look(block, block_offset);
          const std::uint64_t lead_in_end = start ? *start + 1 : block_offset + block.size();
          if (stretch.lead_in && lead_in_end > lead_in_from) {
            stretch.lead_in(block.substr(static_cast<std::size_t>(lead_in_from - block_offset),
                                         static_cast<std::size_t>(lead_in_end - lead_in_from)));
          }
          counting = start.has_value();
          block.remove_prefix(static_cast<std::size_t>(lead_in_end - block_offset));
        }
        if (counting && !block.empty()) {
          reader.Feed(block);
          if (stretch.bytes_counted != nullptr) {
            stretch.bytes_counted->fetch_add(block.size(), std::memory_order_relaxed);
          }
        }
        ended = end.has_value();
        return !ended && (!stretch.go_on || stretch.go_on());
      },
      stretch.block_bytes);
  counted.cut_short = counting && !ended && reader.Finish();
  counted.telemetry_frames = sink.telemetry_frames;
  counted.stamps = sink.stamps;
  counted.last_stamp = reader.StampText();
  return counted;
}

SecondHalfCount::SecondHalfCount(const LogFile& file, std::uint64_t from, std::size_t block_bytes)
    : thread_([this, &file, from, block_bytes] {
        counted_ = CountFrames(file, {.from = from,
                                      .lead_in = {},
                                      .block_bytes = block_bytes,
                                      .go_on = [this] { return !stop_; },
                                      .bytes_counted = &bytes_counted_});
      }) {}

}  // namespace zarvo
