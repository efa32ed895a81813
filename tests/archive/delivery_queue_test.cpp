/*
 * Checks the per-destination delivery queue kept in an archive. It covers which receptions are
 * queued on their own, and the order and numbering within one second in which they wait. It also
 * covers how delivered and refused answers are recorded and counted, and how receptions that were
 * not queued when written form a backlog that is queued only on request. Each test first writes an
 * archive through ArchiveWriter and then reads it back through DeliveryQueue.
 */
#include "archive/delivery_queue.h"

#include <gtest/gtest.h>

#include "archive/archive_writer.h"
#include "archive_test_support.h"
#include "support/kiss_log_builder.h"

namespace zarvo {
namespace {

using testing::ClockedBytes;
using testing::FrameText;
using testing::OpenForWriting;
using testing::PayloadDigits;
using testing::TempFolder;

// Two calls with the same second but a different `first` give different frame text, so SetUp gets
// two archived frames, ids 1 and 2, heard in one second.
std::string Frame(int second, int first = 0) {
  return FrameText(PayloadDigits(ClockedBytes(8, 47, second, first)));
}

// Keeps only the reception ids, in the order Waiting returned them, so whole queues compare as one
// vector.
std::vector<std::int64_t> IdsOf(const std::vector<QueuedReception>& queued) {
  std::vector<std::int64_t> ids;
  for (const QueuedReception& entry : queued) ids.push_back(entry.reception.id);
  return ids;
}

// An archive with, in id order: two live frames heard in one second, a live
// frame with no stamp, a frame read from a log, and one more live frame.
class DeliveryQueueTest : public ::testing::Test {
 protected:
  // The destinations are switched on before any write; the last test shows that a live reception
  // written while none is on is not queued.
  void SetUp() override {
    archive_ = OpenForWriting(folder_ / "archive.sqlite");
    ASSERT_NE(archive_, nullptr);
    archive_->QueueLiveReceptionsFor({"sids", "influx"});
    ArchiveWriter live(*archive_, "tnc 127.0.0.1:8001", true);
    live.Add(Frame(0, 1), "2017-05-07 08:47:01");
    live.Add(Frame(0, 2), "2017-05-07 08:47:01");
    live.Add(Frame(3), "");
    ASSERT_EQ(live.Commit().error, std::nullopt);
    ArchiveWriter log(*archive_, "/logs/other-station.kss", false);
    log.Add(Frame(4), "2017-05-07 08:47:01");
    ASSERT_EQ(log.Commit().error, std::nullopt);
    // The live writer is used again after its first commit, so this frame gets id 5, after the
    // log's id 4.
    live.Add(Frame(5), "2017-05-07 08:47:06");
    ASSERT_EQ(live.Commit().error, std::nullopt);
  }

  TempFolder folder_;
  std::unique_ptr<Archive> archive_;
};

TEST_F(DeliveryQueueTest, QueuesWhatThisStationHeardLiveWithATime) {
  DeliveryQueue queue(*archive_);
  for (const char* destination : {"sids", "influx"}) {
    const auto waiting = queue.Waiting(destination, 100);
    ASSERT_EQ(waiting.error, std::nullopt) << waiting.error->Message();
    // Ids 3 and 4 are missing: the unstamped live frame and the log's frame are never queued.
    // order_in_second counts within one stamp second: ids 1 and 2 share 08:47:01 and get 0 and 1,
    // while id 5, alone at 08:47:06, gets 0.
    EXPECT_EQ(IdsOf(waiting.value), (std::vector<std::int64_t>{1, 2, 5})) << destination;
    ASSERT_EQ(waiting.value.size(), 3u);
    EXPECT_EQ(waiting.value[0].order_in_second, 0);
    EXPECT_EQ(waiting.value[1].order_in_second, 1);
    EXPECT_EQ(waiting.value[2].order_in_second, 0);
    EXPECT_EQ(waiting.value[0].reception.frame_text, Frame(0, 1));
  }
  // The limit cuts the queue after its first entries in order. An unknown destination gives an
  // empty list, not an error.
  EXPECT_EQ(IdsOf(queue.Waiting("sids", 2).value), (std::vector<std::int64_t>{1, 2}));
  EXPECT_TRUE(queue.Waiting("elsewhere", 100).value.empty());
}

TEST_F(DeliveryQueueTest, KeepsEachAnswerAndSendsWhatIsLeftInOrder) {
  DeliveryQueue queue(*archive_);
  const std::int64_t delivered[] = {1};
  const std::int64_t refused[] = {2};
  // Marks are per destination: sids no longer waits for ids 1 and 2, while influx still waits for
  // 1, 2 and 5. Counts for sids come out as 1 delivered, 1 refused, 1 waiting (id 5), with the
  // refusal text kept.
  ASSERT_EQ(queue.MarkDelivered("sids", delivered), std::nullopt);
  ASSERT_EQ(queue.MarkRefused("sids", refused, "400 Missing request parameter"), std::nullopt);

  EXPECT_EQ(IdsOf(queue.Waiting("sids", 100).value), (std::vector<std::int64_t>{5}));
  EXPECT_EQ(IdsOf(queue.Waiting("influx", 100).value), (std::vector<std::int64_t>{1, 2, 5}));
  const auto counts = queue.Counts("sids");
  ASSERT_EQ(counts.error, std::nullopt);
  EXPECT_EQ(counts.value.delivered, 1);
  EXPECT_EQ(counts.value.waiting, 1);
  EXPECT_EQ(counts.value.refused, 1);
  EXPECT_EQ(counts.value.last_refusal, "400 Missing request parameter");
  EXPECT_EQ(queue.WaitingCount("sids").value, 1);
  EXPECT_EQ(queue.WaitingCount("influx").value, 3);

  // What another program reads of the same file.
  const ArchiveOpening other = Archive::Open(archive_->Path(), ArchiveAccess::kRead);
  ASSERT_EQ(other.error, std::nullopt);
  EXPECT_EQ(DeliveryQueue(*other.archive).Counts("sids").value.delivered, 1);
}

TEST_F(DeliveryQueueTest, TheBacklogIsQueuedOnlyWhenAsked) {
  DeliveryQueue queue(*archive_);
  // The backlog holds stamped receptions not queued for the destination: here only id 4, since id
  // 3 has no stamp. `first` is id 4's stamp.
  const auto backlog = queue.BacklogOf("sids");
  ASSERT_EQ(backlog.error, std::nullopt);
  EXPECT_EQ(backlog.value.receptions, 1) << "the log's frame; the unstamped one never";
  EXPECT_EQ(backlog.value.sources, std::vector<std::string>{"/logs/other-station.kss"});
  EXPECT_EQ(backlog.value.first, ParseUtcArgument("2017-05-07T08:47:01"));

  // QueueBacklog returns how many receptions it queued. Id 4 then waits between 2 and 5 as the
  // third reception of 08:47:01, so its order_in_second is 2. A second call queues 0, and influx
  // keeps its own backlog of 1.
  const auto queued = queue.QueueBacklog("sids");
  ASSERT_EQ(queued.error, std::nullopt);
  EXPECT_EQ(queued.value, 1);
  EXPECT_EQ(IdsOf(queue.Waiting("sids", 100).value), (std::vector<std::int64_t>{1, 2, 4, 5}));
  EXPECT_EQ(queue.Waiting("sids", 100).value[2].order_in_second, 2)
      << "the third reception of 08:47:01";
  EXPECT_EQ(queue.BacklogOf("sids").value.receptions, 0);
  EXPECT_EQ(queue.BacklogOf("influx").value.receptions, 1);
  EXPECT_EQ(queue.QueueBacklog("sids").value, 0);
}

// QueueLiveReceptionsFor is never called here, so the live, stamped reception is not queued but is
// counted in the backlog instead.
TEST(DeliveryQueue, NothingIsQueuedWhileNoDestinationIsOn) {
  const TempFolder folder;
  const auto archive = OpenForWriting(folder / "archive.sqlite");
  ASSERT_NE(archive, nullptr);
  ArchiveWriter live(*archive, "tnc", true);
  live.Add(Frame(0), "2017-05-07 08:47:01");
  ASSERT_EQ(live.Commit().error, std::nullopt);
  DeliveryQueue queue(*archive);
  EXPECT_TRUE(queue.Waiting("sids", 10).value.empty());
  EXPECT_EQ(queue.BacklogOf("sids").value.receptions, 1);
}

}  // namespace
}  // namespace zarvo
