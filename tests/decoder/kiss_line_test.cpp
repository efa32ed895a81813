// The splitter as it reads a TNC's line.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "decoder/kiss_splitter.h"
#include "support/kiss_log_builder.h"

namespace zarvo {
namespace {

using namespace std::string_literals;
namespace fs = std::filesystem;

// frames holds each frame's bytes as the splitter gave them; dropped is DroppedCount after Finish.
struct Split {
  std::vector<std::string> frames;  // escaped, type byte included
  long long dropped = 0;
};

// Frames a line yields fed in pieces of `piece` bytes, with a bound of 8.
Split SplitLine(const std::string& bytes, std::size_t piece) {
  Split split;
  // Line framing with a bound of 8 bytes per frame, type byte included.
  KissSplitter splitter(KissFraming::kLine, 8);
  const auto collect = [&](const KissFrame& frame) { split.frames.emplace_back(frame.bytes); };
  // Whatever the piece size, a FEND or a frame split between two Feed calls must give the same
  // frames.
  for (std::size_t at = 0; at < bytes.size(); at += piece) {
    splitter.Feed(std::string_view(bytes).substr(at, piece), collect);
  }
  // Finish hands over no frame cut off by the end of the line, so the "cut by the end of the line"
  // case yields only A.
  splitter.Finish(collect);
  split.dropped = splitter.DroppedCount();
  return split;
}

TEST(KissSplitterOnALine, EveryFendOpensAFrameAndLongFramesAreDropped) {
  struct Case {
    std::string name;
    std::string bytes;
    std::vector<std::string> frames;
    long long dropped;
  };
  // Frames are data frames on port 0: a type byte 00, then the text.
  const auto data = [](const std::string& text) { return "\x00"s + text; };
  const std::string fend = "\xC0";
  // On a line every FEND closes one frame and opens the next, so bytes between frames become a
  // frame of their own. A frame over 8 bytes is counted as dropped, and the splitter still reads
  // the next one.
  const Case cases[] = {
      {"garbage before a frame", "junk" + fend + data("A") + fend, {data("A")}, 0},
      {"double FENDs",
       fend + fend + data("A") + fend + fend + fend + data("B") + fend,
       {data("A"), data("B")},
       0},
      {"frames sharing a FEND",
       fend + data("A") + fend + data("B") + fend,
       {data("A"), data("B")},
       0},
      {"bytes between frames are a frame",
       fend + data("A") + fend + "xy" + fend + data("B") + fend,
       {data("A"), "xy", data("B")},
       0},
      {"escapes kept as received", fend + data("\xDB\xDC") + fend, {data("\xDB\xDC")}, 0},
      {"cut by the end of the line", fend + data("A") + fend + data("BC"), {data("A")}, 0},
      {"a frame of 8 bytes is kept", fend + data("1234567") + fend, {data("1234567")}, 0},
      {"a frame of 9 bytes is dropped, the next is read",
       fend + data("12345678") + fend + data("B") + fend,
       {data("B")},
       1},
      {"an endless frame is dropped once", fend + std::string(100, 'x'), {}, 1},
  };
  for (const Case& row : cases) {
    // Each case is fed a byte at a time, in threes, and whole.
    for (const std::size_t piece : {std::size_t{1}, std::size_t{3}, row.bytes.size()}) {
      const Split split = SplitLine(row.bytes, piece);
      EXPECT_EQ(split.frames, row.frames) << row.name << ", pieces of " << piece;
      EXPECT_EQ(split.dropped, row.dropped) << row.name << ", pieces of " << piece;
    }
  }
}

TEST(KissSplitterOnALine, MemoryStaysBoundedWhateverComes) {
  // A bound of 1024 against about 4 MB of unframed bytes: one dropped frame, however much follows.
  KissSplitter splitter(KissFraming::kLine, 1024);
  const std::string endless(4096, 'x');
  long long frames = 0;
  const auto count = [&](const KissFrame&) { ++frames; };
  splitter.Feed("\xC0", count);
  for (int i = 0; i < 1000; ++i) splitter.Feed(endless, count);
  EXPECT_EQ(splitter.DroppedCount(), 1);
  splitter.Feed(
      "\xC0\x00"s
      "A\xC0"s,
      count);  // the first FEND ends the dropped frame
  // The following frame comes through whole, and the drop count stays at 1.
  EXPECT_EQ(frames, 1);
  EXPECT_EQ(splitter.DroppedCount(), 1);
}

}  // namespace
}  // namespace zarvo
