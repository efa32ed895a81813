// Any bytes as a TNC's line, fed to the line splitter in pieces whose sizes
// the input chooses. The frames and the count of dropped ones must be what a
// byte-by-byte reading of KISS framing gives: every FEND may open a frame,
// empty frames are none, a frame longer than the bound is dropped, and a
// frame still open at the end is lost.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "decoder/kiss_splitter.h"

namespace {

constexpr std::size_t kBound = 64;  // small, so that inputs reach it

struct Split {
  std::vector<std::string> frames;
  long long dropped = 0;
  bool operator==(const Split&) const = default;
};

Split ReadByteByByte(std::string_view line) {
  Split split;
  bool open = false;  // after a FEND, collecting
  bool dropping = false;
  std::string frame;
  for (char c : line) {
    if (static_cast<unsigned char>(c) == zarvo::kFend) {
      if (open && !dropping && !frame.empty()) split.frames.push_back(frame);
      frame.clear();
      open = true;
      dropping = false;
      continue;
    }
    if (!open || dropping) continue;
    frame += c;
    if (frame.size() > kBound) {
      ++split.dropped;
      dropping = true;
      frame.clear();
    }
  }
  return split;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // The first byte chooses the piece size; the rest is the line.
  const std::size_t piece = 1 + data[0] % 17;
  const std::string_view line(reinterpret_cast<const char*>(data) + 1, size - 1);

  Split split;
  zarvo::KissSplitter splitter(zarvo::KissFraming::kLine, kBound);
  const auto collect = [&](const zarvo::KissFrame& frame) {
    if (frame.bytes.size() > kBound) std::abort();
    split.frames.emplace_back(frame.bytes);
  };
  for (std::size_t at = 0; at < line.size(); at += piece) {
    splitter.Feed(line.substr(at, piece), collect);
  }
  splitter.Finish(collect);
  split.dropped = splitter.DroppedCount();

  if (!(split == ReadByteByByte(line))) {
    std::fprintf(stderr, "kiss_line_fuzzer: the splitter differs from KISS framing\n");
    std::abort();
  }
  return 0;
}
