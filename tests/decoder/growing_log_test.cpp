/*
 * Tests GrowingLog, which follows a log file as it grows. Each ReadNew call hands the bytes added
 * since the last call to appended. It reports a restart, with its reason, when the file shrank,
 * was rewritten or was replaced, and then reads it from the start. A failure is reported once per
 * reason, and recovered is reported when the file can be read again. Look records the callbacks of
 * one call as strings in order, so each test compares whole event sequences.
 */
#include "decoder/growing_log.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/kiss_log_builder.h"

namespace zarvo {
namespace {

namespace fs = std::filesystem;

// Everything one look tells, in order: bytes as they are, the rest marked.
std::vector<std::string> Look(GrowingLog& log) {
  std::vector<std::string> events;
  // Designated initializers must follow the member order of the callback struct. Restart reasons
  // and failure messages get a prefix so they stand apart from data.
  log.ReadNew({
      .appended = [&](std::string_view bytes) { events.emplace_back(bytes); },
      .restarted = [&](std::string_view why) { events.push_back("restart: " + std::string(why)); },
      .failed = [&](const FileError& error) { events.push_back("failed: " + error.Message()); },
      .recovered = [&] { events.emplace_back("recovered"); },
  });
  return events;
}

using Events = std::vector<std::string>;

void Write(const fs::path& path, const std::string& text) {
  // Truncating lets the file shrink or be rewritten in place. The temporary stream closes at the
  // end of the statement, so the bytes are on disk before the next look.
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}
void Append(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary | std::ios::app) << text;
}

TEST(GrowingLog, ReadsWhatIsAddedAndStartsOverOnANewLog) {
  const testing::TempFolder temp;
  const fs::path path = temp / "pass.kss";
  Write(path, "first");
  GrowingLog log(path.string());
  EXPECT_EQ(Look(log), Events{"first"});
  // With nothing new there is no event at all, not even an empty appended call.
  EXPECT_EQ(Look(log), Events{});
  Append(path, " second");
  EXPECT_EQ(Look(log), Events{" second"});

  // Cut and written anew, larger than before, between two looks: nothing of
  // the new log may be skipped.
  const std::string rewritten(100, 'r');
  Write(path, rewritten);
  // The 100 new bytes outnumber the 12 read so far, so size alone could not show the change; all
  // 100 must still be handed over.
  EXPECT_EQ(Look(log), (Events{"restart: was rewritten", rewritten}));

  // 3 bytes is less than the 100 read, so this is reported as shrank.
  Write(path, "cut");
  EXPECT_EQ(Look(log), (Events{"restart: shrank", "cut"}));

  Write(temp / "other.kss", "another log");
  // The rename puts another file under the same path; it is reported as replaced and read from its
  // start.
  fs::rename(temp / "other.kss", path);
  EXPECT_EQ(Look(log), (Events{"restart: was replaced", "another log"}));

  // Appended to with the same bytes before the read position: no restart.
  Append(path, " goes on");
  EXPECT_EQ(Look(log), Events{" goes on"});
}

TEST(GrowingLog, TellsAFailureOnceAndWhatComesBackAsANewLog) {
  const testing::TempFolder temp;
  const fs::path path = temp / "pass.kss";
  GrowingLog log(path.string());
  const std::string missing =
      "failed: " + path.string() + " could not be read: No such file or directory";
  // The file is missing at the first look, so the failure names the path and the system's reason.
  EXPECT_EQ(Look(log), Events{missing});
  EXPECT_EQ(Look(log), Events{});  // the same reason is not told again

  Write(path, "log");
  // recovered comes before the bytes read.
  EXPECT_EQ(Look(log), (Events{"recovered", "log"}));

  fs::remove(path);
  EXPECT_EQ(Look(log), Events{missing});
  Write(path, "log again");
  // A file that went away and came back counts as replaced, then recovered, and is read from its
  // start.
  EXPECT_EQ(Look(log), (Events{"restart: was replaced", "recovered", "log again"}));

  fs::remove(path);
  fs::create_directory(path);
  // A different reason is told even right after an earlier failure.
  EXPECT_EQ(Look(log), Events{"failed: " + path.string() + " could not be read: Is a directory"});
}

// A pipe would block the reader until a writer comes; it is refused at once.
TEST(GrowingLog, RefusesAPipe) {
  const testing::TempFolder temp;
  const fs::path path = temp / "pipe.kss";
  ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
  GrowingLog log(path.string());
  EXPECT_EQ(Look(log), Events{"failed: " + path.string() +
                              " could not be read: a pipe, not a log file that can be followed"});
}

TEST(GrowingLog, AnUnreadableLogIsToldOnce) {
  const testing::TempFolder temp;
  const fs::path path = temp / "pass.kss";
  Write(path, "secret");
  // Only the owner may write and nobody may read. Root would still read it, so the child first
  // becomes an ordinary user.
  fs::permissions(path, fs::perms::owner_write);
  const auto told = testing::RunInChild([&] {
    // If the switch fails, its reason is the child's whole answer; the parent skips when that
    // answer starts with kSkipMark.
    if (std::string why = testing::BecomeOrdinaryUser(); !why.empty()) return why;
    GrowingLog log(path.string());
    std::string all;
    // Three looks yield a single failure line, since the same reason is not told again.
    for (int look = 0; look < 3; ++look) {
      for (const std::string& event : Look(log)) all += event + "\n";
    }
    return all;
  });
  ASSERT_TRUE(told);
  if (told->starts_with(testing::kSkipMark)) GTEST_SKIP() << *told;
  EXPECT_EQ(*told, "failed: " + path.string() + " could not be read: Permission denied\n");
}

}  // namespace
}  // namespace zarvo
