/*
 * Checks how the archive queue behaves when its SQLite archive cannot take frames. In one case
 * another writer holds the lock. In the other the file is no archive at all. Each test adds and
 * commits frames, then Stop, then reads the reported statuses. Told records every status_changed
 * call. kQuick shortens the queue's waits so that a busy archive shows up within a few hundred
 * milliseconds.
 */
#include "station/archive_queue.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <mutex>
#include <thread>

#include "archive/archive.h"
#include "archive/archive_test_support.h"
#include "support/kiss_log_builder.h"

namespace zarvo {
namespace {

using std::chrono::milliseconds;
using testing::ClockedBytes;
using testing::FrameText;
using testing::OpenForWriting;
using testing::PayloadDigits;
using testing::TempFolder;

// Short waits: the busy status, the retries and the final wait before giving up all come within
// half a second, so the tests stay fast.
constexpr ArchiveQueue::Timing kQuick{
    .busy_wait = milliseconds(100), .retry = milliseconds(50), .last_wait = milliseconds(400)};

// Every status the queue told, in order.
class Told {
 public:
  // Only status_changed is recorded; archived is left empty.
  ArchiveQueue::Events Events() {
    return {.archived = {}, .status_changed = [this](const ArchiveQueueStatus& status) {
              // The mutex lets Statuses copy the list while the queue may still be calling this
              // callback.
              const std::lock_guard lock(mutex_);
              statuses_.push_back(status);
            }};
  }
  std::vector<ArchiveQueueStatus> Statuses() {
    const std::lock_guard lock(mutex_);
    return statuses_;
  }

 private:
  std::mutex mutex_;
  std::vector<ArchiveQueueStatus> statuses_;
};

// Frame(second) carries the clock time 08:47:second, and Stamp(second) gives the matching stamp.
// For example, Stamp(5) gives "2017-05-07 08:47:05".
std::string Frame(int second) { return FrameText(PayloadDigits(ClockedBytes(8, 47, second))); }
std::string Stamp(int second) {
  return "2017-05-07 08:47:" + std::string(second < 10 ? "0" : "") + std::to_string(second);
}

// Another program holds the archive's write lock: the status tells how far
// behind the archive is, and once the lock is free every frame goes in, in
// order.
TEST(ArchiveQueue, ABusyArchiveDelaysNoFrameAndLosesNone) {
  const TempFolder folder;
  const std::string path = folder / "archive.sqlite";
  const auto importer = OpenForWriting(path);
  ASSERT_NE(importer, nullptr);
  // While this batch is open on the importer, the archive stays locked for writing. That makes the
  // queue see a busy archive.
  auto holding = std::make_unique<ArchiveBatch>(*importer);

  Told told;
  ArchiveQueue queue(path, {"sids"}, told.Events(), kQuick);
  // Thirty commits, 20 ms apart, take about 600 ms. That is longer than busy_wait, so a busy
  // status must have been told before the loop ends.
  for (int second = 0; second < 30; ++second) {
    queue.Add("tnc 127.0.0.1:8001", true, Frame(second), Stamp(second));
    queue.Commit();
    std::this_thread::sleep_for(milliseconds(20));
  }
  ASSERT_FALSE(told.Statuses().empty()) << "the busy archive was not told";
  const ArchiveQueueStatus busy = told.Statuses().back();
  EXPECT_NE(busy.problem.find("the archive is busy"), std::string::npos) << busy.problem;
  EXPECT_GT(busy.waiting, 0);

  // Freeing the lock before Stop lets Stop write every waiting frame. Then the problem is cleared
  // and nothing waits.
  holding.reset();  // the import ends
  queue.Stop();
  EXPECT_EQ(queue.Status().problem, "");
  EXPECT_EQ(queue.Status().waiting, 0);
  std::vector<std::string> stamps;
  // The walk over receptions must come back with nullopt. It must also find all 30 frames, marked
  // live and in the order they were added.
  ASSERT_EQ(importer->ForEachReception(0,
                                       [&](const ArchivedReception& reception) {
                                         EXPECT_TRUE(reception.live);
                                         stamps.push_back(reception.stamp);
                                       }),
            std::nullopt);
  ASSERT_EQ(stamps.size(), 30u);
  for (int second = 0; second < 30; ++second) EXPECT_EQ(stamps[second], Stamp(second));
}

TEST(ArchiveQueue, TellsWhatItCouldNotArchiveBeforeItEnded) {
  const TempFolder folder;
  const std::string path = folder / "archive.sqlite";
  const auto importer = OpenForWriting(path);
  ASSERT_NE(importer, nullptr);
  // Here the lock is held for the whole test. Stop therefore gives up after its last wait and
  // counts the three pending frames in its problem text.
  const ArchiveBatch holding(*importer);
  Told told;
  ArchiveQueue queue(path, {}, told.Events(), kQuick);
  for (int second = 0; second < 3; ++second) queue.Add("tnc", true, Frame(second), Stamp(second));
  queue.Commit();
  queue.Stop();
  EXPECT_EQ(queue.Status().problem,
            "3 frames could not be archived (" + path +
                " could not be written: the archive is busy: another program is writing to "
                "it); importing the recorded log adds them");
}

// A file that is no archive costs no frame elsewhere: it is told once, and
// nothing piles up waiting for it.
TEST(ArchiveQueue, AFileThatIsNoArchiveIsToldAndNothingWaits) {
  const TempFolder folder;
  const std::string path = folder / "junk.sqlite";
  // Plain text in the file, so opening it as an archive fails.
  std::ofstream(path) << "no database at all";
  Told told;
  ArchiveQueue queue(path, {}, told.Events(), kQuick);
  for (int round = 0; round < 3; ++round) {
    queue.Add("tnc", true, Frame(round), Stamp(round));
    queue.Commit();
    std::this_thread::sleep_for(milliseconds(20));
  }
  queue.Stop();
  const std::vector<ArchiveQueueStatus> statuses = told.Statuses();
  // Three commits produce exactly one status. The unusable file is told once, and no frame is left
  // waiting.
  ASSERT_EQ(statuses.size(), 1u);
  EXPECT_TRUE(statuses[0].problem.ends_with("; no frame is archived")) << statuses[0].problem;
  EXPECT_EQ(queue.Status().waiting, 0);
}

}  // namespace
}  // namespace zarvo
