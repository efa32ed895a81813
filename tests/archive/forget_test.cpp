/*
 * Checks ArchiveForget, which removes from an archive either everything one source read or the
 * frames of one pass. WhatGoes reports the same summary that Forget then carries out, FindSource
 * and PassHolding turn a path or a time into what to forget, and ForgetText puts that summary into
 * one sentence. The tests write frames through ArchiveWriter and forget them through a second
 * archive object or the same one. They then check counts, frame times, passes, segments and the
 * delivery queue that remain.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "archive/archive_forget.h"
#include "archive/archive_import.h"
#include "archive/archive_writer.h"
#include "archive/delivery_queue.h"
#include "archive_test_support.h"
#include "support/kiss_log_builder.h"

namespace zarvo {
namespace {

using namespace std::chrono_literals;
using std::chrono::minutes;
using std::chrono::seconds;
using testing::ClockedBytes;
using testing::ExpectBucketsOfTheFrames;
using testing::FrameText;
using testing::OpenForWriting;
using testing::PayloadDigits;
using testing::TempFolder;

// 08:00:00 UTC on 2017-05-07, the base of every stamp and every expected time below.
const UtcSeconds k0800{std::chrono::sys_days{std::chrono::year{2017} / 5 / 7} +
                       std::chrono::hours{8}};

// A frame whose on-board clock reads 08:mm:ss, stamped `stamp_offset` after 08:00.
struct Heard {
  int minute;
  int second;
  // How long after k0800 the reception is stamped; it can differ from the on-board clock.
  seconds stamp_offset;
};

std::string Frame(const Heard& heard) {
  return FrameText(PayloadDigits(ClockedBytes(8, heard.minute, heard.second)));
}

// All frames of one call go into one commit, each stamped at k0800 plus its offset, so each call
// is one read of the source.
void Read(Archive& archive, const std::string& source, std::vector<Heard> frames) {
  ArchiveWriter writer(archive, source);
  for (const Heard& heard : frames)
    writer.Add(Frame(heard), UtcStampText(k0800 + heard.stamp_offset));
  const auto committed = writer.Commit();
  ASSERT_EQ(committed.error, std::nullopt) << committed.error->Message();
}

// Dereferences each frame's time, so every frame in the archive is expected to have one; the empty
// range takes all frames.
std::vector<UtcSeconds> FrameTimes(const Archive& archive) {
  std::vector<UtcSeconds> times;
  EXPECT_EQ(
      archive.ForEachFrame({}, [&](const ArchivedFrame& frame) { times.push_back(*frame.utc); }),
      std::nullopt);
  return times;
}

TEST(ArchiveForget, ASourceTakesItsReceptionsAndTheFramesLeftWithoutOne) {
  const TempFolder folder;
  auto archive = OpenForWriting(folder / "archive.sqlite");
  ASSERT_NE(archive, nullptr);
  // a.kss alone heard the first frame; both heard the second in one second
  // (one reception of two sources); b.kss heard the third later than a.kss.
  Read(*archive, "/logs/a.kss", {{0, 0, 0s}, {0, 10, 10s}, {0, 20, 20s}});
  // Trace: a.kss makes receptions at 0s, 10s and 20s. The 10s frame from b.kss, in the same
  // second, joins a's reception, while its 20s frame, stamped 25s, becomes a reception of its own.
  // That leaves 3 frames and 4 receptions.
  Read(*archive, "/logs/b.kss", {{0, 10, 10s}, {0, 20, 25s}});
  // Another program takes them out.
  auto other = OpenForWriting(folder / "archive.sqlite");
  ASSERT_NE(other, nullptr);
  // Built on the second writable Archive of the same file, standing for another program, while
  // `archive` goes on being used for the checks.
  ArchiveForget forget(*other);

  // FindSource returns the name the source is stored under, or an empty optional for an unknown
  // path rather than an error.
  const auto found = forget.FindSource("/logs/a.kss");
  ASSERT_EQ(found.error, std::nullopt);
  ASSERT_EQ(found.value, "/logs/a.kss");
  EXPECT_EQ(forget.FindSource("/logs/c.kss").value, std::nullopt);

  const ForgetChoice choice{.source = "/logs/a.kss"};
  // Trace: a.kss's own receptions at 0s and 20s go (2), while the shared 10s one stays because
  // b.kss holds it too (kept 1). Only the 0s frame is left with no reception (frames 1). first and
  // last span a's receptions, 0s to 20s.
  const auto told = forget.WhatGoes(choice);
  ASSERT_EQ(told.error, std::nullopt) << told.error->Message();
  EXPECT_EQ(told.value.receptions, 2);
  EXPECT_EQ(told.value.frames, 1);
  EXPECT_EQ(told.value.kept_receptions, 1);
  EXPECT_EQ(told.value.first, k0800);
  EXPECT_EQ(told.value.last, k0800 + 20s);
  EXPECT_EQ(told.value.sources, std::vector<std::string>{"/logs/a.kss"});
  EXPECT_EQ(archive->Counts().value.receptions, 4) << "telling changes nothing";

  // Forget does what WhatGoes told, so both report the same counts.
  const auto gone = forget.Forget(choice);
  ASSERT_EQ(gone.error, std::nullopt) << gone.error->Message();
  EXPECT_EQ(gone.value.receptions, told.value.receptions);
  EXPECT_EQ(gone.value.frames, told.value.frames);
  // After the forget: the 10s and 20s frames remain, each with one reception from b.kss, the only
  // source left.
  const ArchiveCounts counts = archive->Counts().value;
  EXPECT_EQ(counts.frames, 2);
  EXPECT_EQ(counts.receptions, 2);
  EXPECT_EQ(counts.sources, 1);
  EXPECT_EQ(FrameTimes(*archive), (std::vector<UtcSeconds>{k0800 + 10s, k0800 + 25s}))
      << "the third frame takes the time of the reception it keeps";
  const auto passes = archive->Passes({});
  ASSERT_EQ(passes.value.size(), 1u);
  EXPECT_EQ(passes.value[0].sources, std::vector<std::string>{"/logs/b.kss"});
  ExpectBucketsOfTheFrames(*archive, "after the forget");
  EXPECT_EQ(forget.FindSource("/logs/a.kss").value, std::nullopt);

  // The first program's writer met a.kss before: it is archived anew, not
  // under a gone id.
  Read(*archive, "/logs/a.kss", {{0, 0, 0s}});
  EXPECT_EQ(archive->Counts().value.sources, 2);
  EXPECT_EQ(archive->Passes({}).value[0].sources,
            (std::vector<std::string>{"/logs/a.kss", "/logs/b.kss"}));
}

TEST(ArchiveForget, ASourceWhoseReceptionsOthersHoldGoesAllTheSame) {
  const TempFolder folder;
  auto archive = OpenForWriting(folder / "archive.sqlite");
  ASSERT_NE(archive, nullptr);
  // The copy holds nothing a.kss does not. Forgetting it therefore removes no reception and keeps
  // 1, yet its source entry still goes.
  Read(*archive, "/logs/a.kss", {{0, 10, 10s}});
  Read(*archive, "/logs/copy-of-a.kss", {{0, 10, 10s}});
  ArchiveForget forget(*archive);

  const auto gone = forget.Forget({.source = "/logs/copy-of-a.kss"});
  ASSERT_EQ(gone.error, std::nullopt) << gone.error->Message();
  EXPECT_EQ(gone.value.receptions, 0);
  EXPECT_EQ(gone.value.kept_receptions, 1);
  EXPECT_EQ(archive->Counts().value.sources, 1);
  EXPECT_EQ(forget.FindSource("/logs/copy-of-a.kss").value, std::nullopt);
  EXPECT_EQ(archive->Passes({}).value[0].sources, std::vector<std::string>{"/logs/a.kss"});
}

TEST(ArchiveForget, AFrameLeftWithoutAStampedReceptionTakesItsOnBoardTime) {
  const TempFolder folder;
  auto archive = OpenForWriting(folder / "archive.sqlite");
  ASSERT_NE(archive, nullptr);
  // On-board clock 08:00:30, stamped 08:05:00.
  const Heard heard{0, 30, minutes{5}};
  Read(*archive, "/logs/a.kss", {heard});
  // A second source has the same frame with an empty stamp. The frame's time stays the stamped
  // 08:05:00, not the on-board time.
  ArchiveWriter unstamped(*archive, "/logs/c.kss");
  unstamped.Add(Frame(heard), "");
  ASSERT_EQ(unstamped.Commit().error, std::nullopt);
  ASSERT_EQ(FrameTimes(*archive), std::vector<UtcSeconds>{k0800 + minutes{5}});

  // Once a.kss is gone, only the unstamped reception is left, so the frame's time falls back to
  // its on-board clock, 08:00:30.
  ASSERT_EQ(ArchiveForget(*archive).Forget({.source = "/logs/a.kss"}).error, std::nullopt);
  EXPECT_EQ(FrameTimes(*archive), std::vector<UtcSeconds>{k0800 + 30s});
  ExpectBucketsOfTheFrames(*archive, "after the stamped reception went");
}

TEST(ArchiveForget, FindsALogByThePathAnImportNamesItBy) {
  const TempFolder folder;
  auto archive = OpenForWriting(folder / "archive.sqlite");
  ASSERT_NE(archive, nullptr);
  const auto log = folder / "pass.kss";
  testing::KissLogBuilder().Pass(3).WriteTo(log);
  ASSERT_EQ(ImportLog(*archive, log.string()).archive_error, std::nullopt);
  // A path relative to the working directory finds the source the import stored under
  // log.string().
  const std::string relative = std::filesystem::relative(log).string();
  EXPECT_EQ(ArchiveForget(*archive).FindSource(relative).value, log.string()) << relative;
}

TEST(ArchiveForget, APassIsTheOneArchivePassesTellsOfAndGoesWhole) {
  const TempFolder folder;
  auto archive = OpenForWriting(folder / "archive.sqlite");
  ASSERT_NE(archive, nullptr);
  // By gaps one pass of three frames and one of a single frame; a predicted
  // pass of 08:08 to 08:20 makes the first three passes of their own.
  Read(*archive, "/logs/a.kss",
       {{0, 0, 0s}, {10, 0, minutes{10}}, {25, 0, minutes{25}}, {59, 0, minutes{120}}});
  // Trace: by gaps, 0, 10 and 25 minutes are each at most 20 minutes apart, forming one pass, and
  // 120 minutes forms a second. The prediction's window reaches two minutes past each end, 08:06
  // to 08:22, and holds only 08:10. That splits 08:00 and 08:25 off as passes of their own, for 4
  // in all.
  const PassRule predicted({{k0800 + minutes{8}, k0800 + minutes{20}, 40}});
  ArchiveForget forget(*archive);
  for (const PassRule* rule : {&PassesByGaps(), &predicted}) {
    const auto passes = archive->Passes({}, *rule);
    ASSERT_EQ(passes.value.size(), rule == &predicted ? 4u : 2u);
    for (const Pass& pass : passes.value) {
      // PassHolding, given a pass's last frame time, returns that pass as a range from its start
      // to one second after its end, so the end excludes and the last frame still falls inside.
      const auto held = forget.PassHolding(pass.end, *rule);
      ASSERT_EQ(held.error, std::nullopt);
      ASSERT_TRUE(held.value.has_value()) << UtcIsoText(pass.end);
      EXPECT_EQ(held.value->from, pass.start) << UtcIsoText(pass.end);
      EXPECT_EQ(held.value->to, pass.end + 1s) << UtcIsoText(pass.end);
    }
  }
  EXPECT_EQ(forget.PassHolding(k0800 + 1s, PassesByGaps()).value, std::nullopt)
      << "no frame at that time";

  const auto pass = forget.PassHolding(k0800, PassesByGaps()).value;
  ASSERT_TRUE(pass.has_value());
  // Forgetting by frames takes the three frames of the first pass together with all their
  // receptions.
  const auto gone = forget.Forget({.frames = *pass});
  ASSERT_EQ(gone.error, std::nullopt) << gone.error->Message();
  EXPECT_EQ(gone.value.receptions, 3);
  EXPECT_EQ(gone.value.frames, 3);
  EXPECT_EQ(FrameTimes(*archive), std::vector<UtcSeconds>{k0800 + minutes{120}});
  ExpectBucketsOfTheFrames(*archive, "after the pass went");
  // Only the segment of the 10:00 frame remains, so segments were taken out along with the frames.
  const auto segments_start = [&] {
    std::vector<UtcSeconds> starts;
    EXPECT_EQ(archive->ForEachSegment({}, [&](const Segment& s) { starts.push_back(s.start); }),
              std::nullopt);
    return starts;
  };
  EXPECT_EQ(segments_start(), std::vector<UtcSeconds>{k0800 + minutes{120}});
}

TEST(ArchiveForget, AReceptionSharedBeforeIsNotSharedAgainWhenReadAgain) {
  const TempFolder folder;
  auto archive = OpenForWriting(folder / "archive.sqlite");
  ASSERT_NE(archive, nullptr);
  const std::vector<Heard> log = {{0, 0, 0s}, {0, 10, 10s}, {0, 20, 20s}};
  Read(*archive, "/logs/a.kss", log);
  DeliveryQueue queue(*archive);
  // All three receptions were read from a log, so they all wait in the backlog until queued here;
  // 1 is then delivered and 2 refused.
  ASSERT_EQ(queue.QueueBacklog("sids").value, 3);
  const std::int64_t delivered[] = {1};
  const std::int64_t refused[] = {2};
  ASSERT_EQ(queue.MarkDelivered("sids", delivered), std::nullopt);
  ASSERT_EQ(queue.MarkRefused("sids", refused, "400 bad frame"), std::nullopt);

  ArchiveForget forget(*archive);
  const auto gone = forget.Forget({.source = "/logs/a.kss"});
  ASSERT_EQ(gone.error, std::nullopt) << gone.error->Message();
  // Only the delivered reception counts as shared; the refused one does not. With the receptions
  // gone, sids shows no deliveries and no backlog.
  EXPECT_EQ(gone.value.shared, 1);
  EXPECT_EQ(queue.Counts("sids").value.delivered, 0);
  EXPECT_EQ(queue.BacklogOf("sids").value.receptions, 0);

  // Read again, and taken out and read again once more: the delivered one
  // stays delivered; what was refused or waiting is the backlog again.
  for (int round = 0; round < 2; ++round) {
    // The second round first forgets again; the re-read reception that was delivered still counts
    // as shared.
    if (round == 1) {
      ASSERT_EQ(forget.Forget({.source = "/logs/a.kss"}).value.shared, 1);
    }
    // After each read, the delivered reception is recognised and marked delivered again, while the
    // refused and waiting ones (2) return to the backlog. Influx, never delivered to, has all 3 in
    // its backlog.
    Read(*archive, "/logs/a.kss", log);
    EXPECT_EQ(queue.Counts("sids").value.delivered, 1) << round;
    EXPECT_EQ(queue.BacklogOf("sids").value.receptions, 2) << round;
    EXPECT_EQ(queue.BacklogOf("influx").value.receptions, 3) << round;
  }
  // Heard live meanwhile, it is not sent again either.
  ASSERT_EQ(forget.Forget({.source = "/logs/a.kss"}).error, std::nullopt);
  // A live reception of the once-delivered frame, with the same stamp, is not queued: nothing
  // waits and delivered stays 1.
  archive->QueueLiveReceptionsFor({"sids"});
  ArchiveWriter live(*archive, "tnc 127.0.0.1:8001", true);
  live.Add(Frame(log[0]), UtcStampText(k0800));
  ASSERT_EQ(live.Commit().error, std::nullopt);
  EXPECT_EQ(queue.WaitingCount("sids").value, 0);
  EXPECT_EQ(queue.Counts("sids").value.delivered, 1);
}

TEST(ForgetText, TellsWhatGoesInOneSentence) {
  // The sentence gives the receptions, their UTC time range, the sources joined by "and", frames
  // in the singular for 1, then the shared and the kept parts.
  ForgetSummary summary{.receptions = 12,
                        .frames = 1,
                        .shared = 1,
                        .kept_receptions = 2,
                        .first = k0800,
                        .last = k0800 + minutes{14},
                        .sources = {"/logs/a.kss", "/logs/b.kss"}};
  EXPECT_EQ(ForgetText(summary),
            "12 receptions of 2017-05-07T08:00:00Z to 2017-05-07T08:14:00Z, read from "
            "/logs/a.kss and /logs/b.kss, and the 1 frame they leave without a reception; 1 of "
            "them was shared already, and will not be shared again if read again; 2 receptions "
            "also read from another source stay");
}

}  // namespace
}  // namespace zarvo
