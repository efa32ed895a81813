// A long log counted on two threads, in pieces, must load exactly as one
// reader loads it, wherever the pieces begin and end.
#include "decoder/log_pieces.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <variant>
#include <vector>

#include "decoder/log_loader.h"
#include "support/kiss_log_builder.h"

namespace zarvo {
namespace {

using testing::TempFolder;

constexpr char kFendChar = '\xC0';
constexpr char kFescChar = '\xDB';

// Random logs of the kinds a station meets: telemetry under text stamps and
// time frames (escaped where their bytes ask for it), noise, runs of FENDs,
// frames that share a FEND, escapes, and now and then a log cut anywhere.
class RandomLog {
 public:
  explicit RandomLog(unsigned seed) : random_(seed) {}

  std::string Make() {
    bytes_.clear();
    // Around the table's 1000 frames and up to twice as many, so that it
    // fills before some cuts and after others, or not at all.
    const int telemetry = Between(FrameTable::kCapacity - 50, 2 * FrameTable::kCapacity);
    for (int i = 0; i < telemetry; ++i) {
      switch (Between(0, 9)) {
        case 0: Noise(); break;
        case 1: TimeFrame(); break;
        case 2: bytes_.append(Between(1, 4), kFendChar); break;
        default: TextStamp(); break;
      }
      Telemetry();
    }
    if (Between(0, 2) == 0) bytes_.resize(bytes_.size() - Between(0, 2000));  // logs hold far more
    return bytes_;
  }

 private:
  int Between(int low, int high) { return std::uniform_int_distribution(low, high)(random_); }

  // Opens with a FEND of its own, or shares the one that closed the frame before.
  void Frame(const std::string& escaped) {
    if (Between(0, 20) != 0) bytes_ += kFendChar;
    bytes_ += escaped;
    bytes_ += kFendChar;
  }

  void TextStamp() {
    char text[32];
    std::snprintf(text, sizeof text, "20%02d-05-07 08:%02d:%02d", Between(9, 40), Between(0, 59),
                  Between(0, 59));
    Frame(std::string(1, '\0') + text);
  }

  void TimeFrame() {
    // Mostly within 2010 to 2099; the rest no stamp.
    auto count = static_cast<std::uint64_t>(Between(1'200'000, 4'000'000)) * 1'000'000 +
                 static_cast<std::uint64_t>(Between(0, 999'999));
    std::string escaped = "\x09";
    for (int shift = 56; shift >= 0; shift -= 8) {
      const auto byte = static_cast<char>((count >> shift) & 0xFF);
      if (byte == kFendChar) {
        escaped += "\xDB\xDC";
      } else if (byte == kFescChar) {
        escaped += "\xDB\xDD";
      } else {
        escaped += byte;
      }
    }
    Frame(escaped);
  }

  void Telemetry() {
    static const char kHex[] = "0123456789ABCDEF";
    std::string text(1, '\0');
    text += "HHHHHHHHHHHHHHHH";
    const int length = Between(62, 90);
    for (int i = 0; i < length; ++i) {
      switch (Between(0, 60)) {
        case 0: text += "\xDB\xDC"; break;
        case 1: text += "\xDB\xDD"; break;
        case 2: text += static_cast<char>(Between(0, 255)); break;
        default: text += kHex[Between(0, 15)]; break;
      }
    }
    Frame(text);
  }

  void Noise() {
    const int length = Between(1, 40);
    for (int i = 0; i < length; ++i) bytes_ += static_cast<char>(Between(0, 255));
  }

  std::mt19937 random_;
  std::string bytes_;
};

// What a load left behind, all of it.
struct Loaded {
  LogRead read;
  std::string stamp_after;
  std::vector<std::string> frames;  // stamp and payload of each kept frame

  bool operator==(const Loaded& other) const {
    return read.telemetry_frames == other.read.telemetry_frames && read.kept == other.read.kept &&
           read.not_kept == other.read.not_kept && read.not_hex == other.read.not_hex &&
           read.stamps == other.read.stamps && read.cut_short == other.read.cut_short &&
           read.stopped == other.read.stopped && !read.error && !other.read.error &&
           stamp_after == other.stamp_after && frames == other.frames;
  }
};

std::ostream& operator<<(std::ostream& out, const Loaded& loaded) {
  return out << loaded.read.telemetry_frames << " telemetry, " << loaded.read.kept << " kept, "
             << loaded.read.stamps << " stamps, cut short " << loaded.read.cut_short
             << ", stamp after \"" << loaded.stamp_after << "\", " << loaded.frames.size()
             << " frames";
}

Loaded Load(const std::string& path, const FileReading& reading) {
  FrameTable table;
  LogLoader loader(table);
  loader.SetFileReading(reading);
  loader.StartLoad();
  Loaded loaded;
  loaded.read = loader.ReadKissFile(path);
  loaded.stamp_after = loader.StampText();
  for (int frame = 1; frame <= table.FrameCount(); ++frame) {
    loaded.frames.push_back(table.Frames(frame).Stamp() + " " + table.Frames(frame).Payload);
  }
  return loaded;
}

FileReading InOne() { return {.two_cores_from_bytes = UINT64_MAX}; }

FileReading InPieces(std::uint64_t piece_bytes, std::size_t block_bytes,
                     std::uint64_t let_go_bytes = FileReading{}.let_go_bytes) {
  return {.two_cores_from_bytes = 0,
          .piece_bytes = piece_bytes,
          .block_bytes = block_bytes,
          .let_go_bytes = let_go_bytes};
}

TEST(LogPieces, RandomLogsInPiecesOfAnySizeLoadAsInOneRead) {
  TempFolder folder;
  const std::string path = folder.path() / "random.kss";
  for (unsigned seed = 1; seed <= 16; ++seed) {
    const std::string bytes = RandomLog(seed).Make();
    std::ofstream(path, std::ios::binary) << bytes;
    const Loaded one = Load(path, InOne());
    std::mt19937 random(seed);
    const auto any = [&random](std::uint64_t high) {
      return std::uniform_int_distribution<std::uint64_t>(0, high)(random);
    };
    // Pieces from a byte (now and then: it takes a while) to the whole log
    // and more, read in blocks from a few bytes on, their pages let go after
    // as little as one piece.
    std::vector<std::uint64_t> piece_sizes = {777, bytes.size() / 2, bytes.size() - 1,
                                              bytes.size() + 3};
    if (seed % 5 == 0) piece_sizes.push_back(1);
    for (int i = 0; i < 4; ++i) piece_sizes.push_back(1 + any(bytes.size() / 4));
    for (const std::uint64_t piece_bytes : piece_sizes) {
      const std::size_t block_bytes = std::size_t{1} << (6 + any(10));
      const std::uint64_t let_go_bytes = 1 + any(3 * piece_bytes);
      EXPECT_EQ(Load(path, InPieces(piece_bytes, block_bytes, let_go_bytes)), one)
          << "seed " << seed << ", pieces of " << piece_bytes << ", blocks of " << block_bytes
          << ", let go after " << let_go_bytes;
    }
  }
}

// As the program reads a long log: pieces and blocks of megabytes, stamps of
// both kinds carried from piece to piece, the last frame cut short.
TEST(LogPieces, ALogOfManyBlocksLoadsAsInOneRead) {
  TempFolder folder;
  const std::string path = folder.path() / "long.kss";
  {
    std::ofstream out(path, std::ios::binary);
    for (unsigned seed = 100; seed < 160; ++seed) out << RandomLog(seed).Make();
    out << "\xC0" << '\0' << "2031-02-02 20:56:38";  // cut short in a stamp
  }
  ASSERT_GE(std::filesystem::file_size(path), FileReading{}.two_cores_from_bytes);
  EXPECT_EQ(Load(path, FileReading{}), Load(path, InOne()));
}

TEST(LogPieces, AReadStoppedAnywhereSaysSo) {
  TempFolder folder;
  const std::string path = folder.path() / "stopped.kss";
  const std::string bytes = RandomLog(7).Make();
  std::ofstream(path, std::ios::binary) << bytes;
  for (const int blocks_before_stop : {1, 3, 1000}) {
    FrameTable table;
    LogLoader loader(table);
    loader.SetFileReading(InPieces(bytes.size() / 5, 4096));
    int blocks = 0;
    std::uint64_t last_told = 0;
    const LogRead read = loader.ReadKissFile(path, {}, [&](std::uint64_t bytes_read) {
      EXPECT_GE(bytes_read, last_told);
      EXPECT_LE(bytes_read, bytes.size());
      last_told = bytes_read;
      return ++blocks < blocks_before_stop;
    });
    EXPECT_EQ(read.stopped, blocks == blocks_before_stop) << blocks_before_stop;
    EXPECT_FALSE(read.error);
  }
}

// Counted in place, a log that another program cuts shorter meanwhile is a
// read that failed, not a program killed.
TEST(LogPieces, ALogCutShorterWhileCountedIsAFailedRead) {
  TempFolder folder;
  const std::string path = folder.path() / "shrinking.kss";
  std::ofstream(path, std::ios::binary) << RandomLog(9).Make();
  auto opened = LogFile::Open(path);
  ASSERT_TRUE(std::holds_alternative<LogFile>(opened));
  const LogFile& file = std::get<LogFile>(opened);
  const MappedStretch whole = file.Map();
  std::filesystem::resize_file(path, 1000);
  CountStretch stretch;
  stretch.from = 100;
  EXPECT_EQ(CountFrames(file, whole, stretch).error, EIO);
}

// Pages of a long log counted in place are let go behind the count; read
// again, they hold what the file holds.
TEST(LogPieces, PagesLetGoReadAgainAsTheFileHolds) {
  TempFolder folder;
  const std::string path = folder.path() / "let-go.kss";
  const std::string bytes = RandomLog(10).Make();
  std::ofstream(path, std::ios::binary) << bytes;
  auto opened = LogFile::Open(path);
  ASSERT_TRUE(std::holds_alternative<LogFile>(opened));
  const MappedStretch whole = std::get<LogFile>(opened).Map();
  ASSERT_TRUE(whole.Mapped());
  ASSERT_EQ(whole.Bytes(), bytes);
  whole.LetGo(1000, bytes.size() - 1000);  // bounds inside pages: only whole pages go
  whole.LetGo(0, bytes.size() + 5000);
  EXPECT_EQ(whole.Bytes(), bytes);
}

TEST(LogCut, FindsTheFirstFendAfterAnotherByteWhateverTheBlocks) {
  std::mt19937 random(3);
  for (int round = 0; round < 300; ++round) {
    std::string log(std::uniform_int_distribution(0, 60)(random), 'x');
    for (char& byte : log) byte = std::bernoulli_distribution(0.4)(random) ? kFendChar : 'x';
    const std::uint64_t from = std::uniform_int_distribution<std::uint64_t>(0, 70)(random);
    std::optional<std::uint64_t> expected;
    for (std::size_t at = std::max<std::uint64_t>(from, 1); at < log.size() && !expected; ++at) {
      if (log[at] == kFendChar && log[at - 1] != kFendChar) expected = at;
    }
    // From any offset before `from`, in blocks of any size.
    std::size_t offset = std::uniform_int_distribution<std::size_t>(
        0, std::min<std::size_t>(std::max<std::uint64_t>(from, 1) - 1, log.size()))(random);
    LogCut cut(from);
    std::optional<std::uint64_t> found;
    while (offset < log.size() && !found) {
      const std::size_t size = std::uniform_int_distribution<std::size_t>(1, 9)(random);
      found = cut.Look(std::string_view(log).substr(offset, size), offset);
      offset += size;
    }
    EXPECT_EQ(found, expected) << log << " from " << from;
  }
}

}  // namespace
}  // namespace zarvo
