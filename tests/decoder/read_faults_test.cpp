// Reading what users open besides good logs: logs cut short, logs of
// other satellites, junk, a frame that never ends, a file they may not read.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>

#include "decoder/log_loader.h"
#include "support/child_process.h"
#include "support/kiss_log_builder.h"

namespace zarvo {
namespace {

namespace fs = std::filesystem;
using testing::BecomeOrdinaryUser;
using testing::KissLogBuilder;
using testing::kSkipMark;
using testing::RunInChild;
using testing::TempFolder;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
constexpr bool kAddressSanitizer = __has_feature(address_sanitizer);
#else
constexpr bool kAddressSanitizer = false;
#endif

// The most memory this process has held so far.
long long PeakBytes() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return static_cast<long long>(usage.ru_maxrss) * 1024;
}

// What loading a log did in a child process of its own, so that its peak
// memory is the load's alone: the frame count, the size `measure` takes from
// the table, the peak memory added, or why it failed.
struct MeasuredLoad {
  int frames = 0;
  std::size_t size = 0;
  long long growth = 0;
  std::string failure;
};

MeasuredLoad LoadInChild(const std::string& path,
                         const std::function<std::size_t(const FrameTable&)>& measure) {
  const auto outcome = RunInChild([&] {
    FrameTable table;
    const long long before = PeakBytes();
    const auto error = LogLoader(table).ReadKissFile(path).error;
    if (error) return error->Message();
    return std::to_string(table.FrameCount()) + " " + std::to_string(measure(table)) + " " +
           std::to_string(PeakBytes() - before);
  });
  MeasuredLoad load;
  if (!outcome) return {.failure = "the child did not report"};
  std::istringstream fields(*outcome);
  if (!(fields >> load.frames >> load.size >> load.growth)) load.failure = *outcome;
  return load;
}

void WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// A frame of another satellite: an AX.25 header, then binary data, long
// enough to be taken for telemetry.
std::string ForeignFrame(char fill) {
  std::string frame("\xC0");
  frame.append(1, '\0').append(14, '\x86').append("\x03\xF0").append(90, fill).append("\xC0");
  return frame;
}

TEST(ReadKissFile, OddLogsLoadWhatTheyHold) {
  const std::string pass = KissLogBuilder().Pass(3).bytes();
  std::string foreign;
  for (char fill : {'\x01', '\x7F', 'z', '\xFF'}) foreign += ForeignFrame(fill);
  struct Case {
    std::string name;
    std::string bytes;
    int frames;
    int not_hex;
    int cut_short;
  };
  const Case cases[] = {
      // The last frame loses its CR, closing FEND and 8 digits, yet is long enough.
      {"cut inside the last frame", pass.substr(0, pass.size() - 10), 3, 0, 1},
      {"cut right after a frame opened", pass + "\xC0", 3, 0, 0},
      {"another satellite", foreign, 4, 4, 0},
      {"another satellite heard in a pass", pass + ForeignFrame('q') + ForeignFrame('$') + pass, 8,
       2, 0},
  };
  const TempFolder folder;
  for (const Case& c : cases) {
    WriteFile(folder / "log.kss", c.bytes);
    FrameTable table;
    const LogRead read = LogLoader(table).ReadKissFile((folder / "log.kss").string());
    EXPECT_FALSE(read.error) << c.name << ": " << read.error->Message();
    EXPECT_EQ(table.FrameCount(), c.frames) << c.name;
    EXPECT_EQ(read.not_hex, c.not_hex) << c.name;
    EXPECT_EQ(read.cut_short, c.cut_short) << c.name;
  }
}

TEST(ReadKissFile, RandomBytesLoadAsFramesThatAreNotHex) {
  std::string junk(1 << 20, '\0');
  std::mt19937 random(2017);
  for (char& byte : junk) byte = static_cast<char>(random());
  const TempFolder folder;
  WriteFile(folder / "junk.kss", junk);

  FrameTable table;
  const LogRead read = LogLoader(table).ReadKissFile((folder / "junk.kss").string());
  ASSERT_FALSE(read.error);
  EXPECT_GT(table.FrameCount(), 0);
  EXPECT_EQ(read.not_hex, table.FrameCount());
}

// Root reads whatever the permission bits say, so the read is done as an
// ordinary user.
TEST(ReadKissFile, FileWithoutReadPermissionIsNamedWithTheReason) {
  const TempFolder folder;
  const std::string path = (folder / "locked.kss").string();
  KissLogBuilder().Pass(2).WriteTo(path);
  fs::permissions(path, fs::perms::none);

  const auto message = RunInChild([&] {
    if (std::string why = BecomeOrdinaryUser(); !why.empty()) return why;
    FrameTable table;
    const auto error = LogLoader(table).ReadKissFile(path).error;
    return error ? error->Message() : "read " + std::to_string(table.FrameCount()) + " frames";
  });
  ASSERT_TRUE(message);
  if (message->starts_with(kSkipMark)) GTEST_SKIP() << *message;
  EXPECT_EQ(*message, path + " could not be read: Permission denied");
}

// A frame without its closing FEND is delivered with every byte read. Reading
// it takes memory for that frame and its copy in the table, not for the file
// around it nor per byte.
TEST(ReadKissFile, FrameWithoutClosingFendCostsOnlyThatFrame) {
  // Smaller under AddressSanitizer, whose bookkeeping slows and swells every
  // allocation.
  const std::size_t file_size = (kAddressSanitizer ? 16 : 100) << 20;
  const TempFolder folder;
  const std::string path = (folder / "endless.kss").string();
  // One opening FEND, a header, then NUL bytes: sparse, so made at once.
  WriteFile(path, std::string("\xC0").append(1, '\0').append(16, 'H'));
  fs::resize_file(path, file_size);

  const MeasuredLoad load =
      LoadInChild(path, [](const FrameTable& table) { return table.Frames(1).Payload.size(); });
  ASSERT_TRUE(load.failure.empty()) << load.failure;
  EXPECT_EQ(load.frames, 1);
  EXPECT_EQ(load.size, file_size - 18);
  if (!kAddressSanitizer) {
    EXPECT_LT(load.growth, 5 * static_cast<long long>(file_size) / 2) << "bytes more at the peak";
  }
}

// Every record keeps the stamp it was received under; records received under
// one stamp share it, so a long stamp costs its size once, not once a frame.
TEST(ReadKissFile, ALongStampIsHeldOnceForAllItsFrames) {
  const TempFolder folder;
  const std::string path = (folder / "long-stamp.kss").string();
  KissLogBuilder log;
  log.Stamp("2017-05-07 08:47:28 " + std::string(1 << 20, 'x'));
  for (int i = 0; i < FrameTable::kCapacity; ++i) log.Telemetry({});
  log.WriteTo(path);
  const auto file_size = static_cast<long long>(fs::file_size(path));

  const MeasuredLoad load = LoadInChild(path, [](const FrameTable& table) {
    return table.Frames(FrameTable::kCapacity).Stamp().size();
  });
  ASSERT_TRUE(load.failure.empty()) << load.failure;
  EXPECT_EQ(load.frames, FrameTable::kCapacity);
  EXPECT_EQ(load.size, 20u + (1u << 20));
  // The read blocks, the reader's copy of the stamp, the one the records share
  // and the allocator's slack: a few times the file, where a copy per record
  // took a thousand times.
  if (!kAddressSanitizer) {
    EXPECT_LT(load.growth, 10 * file_size) << "bytes more at the peak";
  }
}

}  // namespace
}  // namespace zarvo
