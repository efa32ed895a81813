/*
 * Tests ArchiveWriter, which gathers frames with Add and writes them to the archive only at
 * Commit. The tests cover what a commit counts, how the writer remakes an archive removed
 * meanwhile, and that a failed commit keeps its frames for the next. They also cover sharing one
 * archive file with another writer and waiting for one that holds the write lock. Each test opens
 * its archive afresh in a temporary folder.
 */
#include "archive/archive_writer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "archive_test_support.h"
#include "support/kiss_log_builder.h"

namespace zarvo {
namespace {

using testing::ClockedBytes;
using testing::FrameText;
using testing::OpenForWriting;
using testing::PayloadDigits;
using testing::TempFolder;

TEST(ArchiveWriter, WritesWhatWasAddedAtEachCommit) {
  const TempFolder folder;
  const auto archive = OpenForWriting(folder / "archive.sqlite");
  ASSERT_NE(archive, nullptr);
  ArchiveWriter writer(*archive, "tnc 127.0.0.1:8001", true);
  // ClockedBytes puts the on-board clock at 08:47:00; the second argument is the receive stamp, a
  // second later.
  writer.Add(FrameText(PayloadDigits(ClockedBytes(8, 47, 0))), "2017-05-07 08:47:01");
  writer.Add(FrameText(PayloadDigits(ClockedBytes(8, 47, 5))), "2017-05-07 08:47:06");
  // Add only gathers: nothing is in the archive until Commit, and Pending counts what waits.
  EXPECT_EQ(archive->Counts().value.frames, 0) << "nothing before the commit";
  EXPECT_EQ(writer.Pending(), 2u);

  const auto first = writer.Commit();
  ASSERT_EQ(first.error, std::nullopt);
  EXPECT_EQ(first.value.new_frames, 2);
  EXPECT_EQ(writer.Pending(), 0u);

  // A followed log read anew hands the same frames over again.
  writer.Add(FrameText(PayloadDigits(ClockedBytes(8, 47, 5))), "2017-05-07 08:47:06");
  // 80 'x' are no hex digits, so this text cannot be archived and is counted as not_archived.
  writer.Add(FrameText(std::string(80, 'x')), "2017-05-07 08:47:07");
  const auto second = writer.Commit();
  // Both texts were handed over, but the repeated frame is no new reception and the bad one is
  // none at all, so the archive still holds 2.
  EXPECT_EQ(second.value.frames, 2);
  EXPECT_EQ(second.value.new_receptions, 0);
  EXPECT_EQ(second.value.not_archived, 1);
  EXPECT_EQ(archive->Counts().value.receptions, 2);

  bool all_live = true;
  // The writer was made with true and a source name; every reception must be live and carry that
  // name.
  archive->ForEachReception(0, [&](const ArchivedReception& reception) {
    all_live = all_live && reception.live && reception.source == "tnc 127.0.0.1:8001";
  });
  EXPECT_TRUE(all_live);
}

// An archive removed while frames come, folder and all, is made anew: what
// comes next is in a file the user can find, and the writer says so.
TEST(ArchiveWriter, AnArchiveRemovedMeanwhileIsMadeAnew) {
  const TempFolder folder;
  const auto path = folder / "station" / "archive.sqlite";
  const auto archive = OpenForWriting(path);
  ASSERT_NE(archive, nullptr);
  ArchiveWriter writer(*archive, "tnc", true);
  writer.Add(FrameText(PayloadDigits(ClockedBytes(8, 47, 0))), "2017-05-07 08:47:01");
  ASSERT_EQ(writer.Commit().error, std::nullopt);
  EXPECT_FALSE(writer.MadeAnew());

  // The archive's whole folder goes, not just the file.
  std::filesystem::remove_all(folder / "station");
  writer.Add(FrameText(PayloadDigits(ClockedBytes(8, 47, 5))), "2017-05-07 08:47:06");
  const auto after = writer.Commit();
  ASSERT_EQ(after.error, std::nullopt);
  // MadeAnew reports the remaking after the commit that did it.
  EXPECT_TRUE(writer.MadeAnew());
  const ArchiveOpening reading = Archive::Open(path, ArchiveAccess::kRead);
  ASSERT_EQ(reading.error, std::nullopt);
  EXPECT_EQ(reading.archive->Counts().value.receptions, 1) << "the frame that came after";

  writer.Add(FrameText(PayloadDigits(ClockedBytes(8, 47, 9))), "2017-05-07 08:47:10");
  ASSERT_EQ(writer.Commit().error, std::nullopt);
  EXPECT_FALSE(writer.MadeAnew()) << "once";
  // The reader opened on the new file sees this commit too.
  EXPECT_EQ(reading.archive->Counts().value.receptions, 2);
}

TEST(ArchiveWriter, KeepsTheFramesOfAFailedCommitForTheNext) {
  const TempFolder folder;
  ASSERT_NE(OpenForWriting(folder / "archive.sqlite"), nullptr);
  auto reader = Archive::Open(folder / "archive.sqlite", ArchiveAccess::kRead);
  ASSERT_NE(reader.archive, nullptr);
  // A writer over an archive opened for reading cannot commit, and the frame stays pending.
  ArchiveWriter writer(*reader.archive, "tnc", true);
  writer.Add(FrameText(PayloadDigits(ClockedBytes(8, 47, 0))), "2017-05-07 08:47:01");
  EXPECT_NE(writer.Commit().error, std::nullopt);
  EXPECT_EQ(writer.Pending(), 1u);
}

TEST(ArchiveWriter, SharesTheArchiveWithAnotherWriter) {
  const TempFolder folder;
  const auto one = OpenForWriting(folder / "archive.sqlite");
  const auto other = OpenForWriting(folder / "archive.sqlite");
  ASSERT_NE(one, nullptr);
  ASSERT_NE(other, nullptr);
  ArchiveWriter first(*one, "tnc a", true);
  ArchiveWriter second(*other, "tnc b", true);
  // Both writers add the same text under the same stamp, one after the other, for each second of
  // the minute.
  for (int second_of_minute = 0; second_of_minute < 60; ++second_of_minute) {
    const std::string text = FrameText(PayloadDigits(ClockedBytes(8, 47, second_of_minute)));
    first.Add(text, "2017-05-07 08:47:00");
    second.Add(text, "2017-05-07 08:47:00");
    ASSERT_EQ(first.Commit().error, std::nullopt);
    ASSERT_EQ(second.Commit().error, std::nullopt);
  }
  const auto counts = one->Counts().value;
  EXPECT_EQ(counts.frames, 60);
  // Each frame was heard by this station once in its second, through two TNCs.
  EXPECT_EQ(counts.receptions, 60);
  // Two sources, one per writer, which the single pass lists by name.
  EXPECT_EQ(counts.sources, 2);
  const auto passes = one->Passes({}).value;
  ASSERT_EQ(passes.size(), 1u);
  EXPECT_EQ(passes[0].sources, (std::vector<std::string>{"tnc a", "tnc b"}));
}

TEST(ArchiveWriter, WaitsWhileAnotherProgramWrites) {
  const TempFolder folder;
  const auto one = OpenForWriting(folder / "archive.sqlite");
  const auto other = OpenForWriting(folder / "archive.sqlite");
  ASSERT_NE(one, nullptr);
  ASSERT_NE(other, nullptr);
  // The batch with one added frame keeps the write lock for 300 ms before committing on the other
  // thread. The writer's Commit must wait for it instead of failing, after which both frames are
  // there.
  auto holding = std::make_unique<ArchiveBatch>(*one);  // holds the write lock
  holding->Add({FrameText(PayloadDigits(ClockedBytes(8, 47, 0))), "", "a.kss", false});
  std::thread release([&holding] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(holding->Commit(), std::nullopt);
  });
  ArchiveWriter writer(*other, "tnc", true);
  writer.Add(FrameText(PayloadDigits(ClockedBytes(8, 47, 5))), "2017-05-07 08:47:06");
  const auto committed = writer.Commit();
  release.join();
  EXPECT_EQ(committed.error, std::nullopt);
  EXPECT_EQ(other->Counts().value.frames, 2);
}

}  // namespace
}  // namespace zarvo
