/*
 * Covers two archive maintenance paths. A frame table damaged on disk is reported by Damage(), and
 * each later import fails with recovery advice and leaves the file's bytes as they were. A backup
 * taken through a read-only connection while a writer holds an open batch holds only committed
 * rows. It is refused when its target is the archive itself and leaves no temporary file behind.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "archive/archive.h"
#include "archive/archive_import.h"
#include "archive_test_support.h"
#include "support/kiss_log_builder.h"

namespace zarvo {
namespace {

using testing::ReadAll;
using testing::TempFolder;

// An archive whose frame table SQLite finds damaged: the check tells it, and
// the first write that meets it stops, tells how to recover, and is the last.
TEST(ArchiveDamage, IsFoundByTheCheckAndStopsEveryWrite) {
  const TempFolder folder;
  const std::string path = folder / "archive.sqlite";
  testing::KissLogBuilder().Pass(3).WriteTo(folder / "first.kss");
  testing::KissLogBuilder().Pass(3, 50).WriteTo(folder / "second.kss");
  testing::KissLogBuilder().Pass(3, 90).WriteTo(folder / "third.kss");
  {
    // The archive is opened in its own block so it is closed before DamageTable alters the file.
    const auto archive = testing::OpenForWriting(path);
    ASSERT_TRUE(ImportLog(*archive, folder / "first.kss").Kept());
    const auto damage = archive->Damage();
    ASSERT_EQ(damage.error, std::nullopt);
    // gtest evaluates the streamed message only on failure, so front() is reached only when the
    // list is not empty.
    EXPECT_TRUE(damage.value.empty()) << damage.value.front();
  }
  testing::DamageTable(path, "frame");
  // Kept to show at the end that the refused imports wrote nothing.
  const std::string damaged_bytes = ReadAll(path);

  const auto archive = testing::OpenForWriting(path);
  ASSERT_NE(archive, nullptr);
  const auto damage = archive->Damage();
  ASSERT_EQ(damage.error, std::nullopt);
  EXPECT_FALSE(damage.value.empty());

  for (const char* log : {"second.kss", "third.kss"}) {
    const LogImport import = ImportLog(*archive, folder / log);
    ASSERT_NE(import.archive_error, std::nullopt) << log;
    EXPECT_TRUE(import.archive_error->Message().ends_with(
        "restore a backup (zarvo-decode archive backup makes one), or recover it with "
        "sqlite3's .recover"))
        << log << ": " << import.archive_error->Message();
  }
  EXPECT_EQ(ReadAll(path), damaged_bytes);
}

// A backup is a whole archive of what was committed, taken while another
// program holds the write lock, and never the archive written over itself.
TEST(ArchiveBackup, CopiesWhatIsCommittedWhileAnotherProgramWrites) {
  const TempFolder folder;
  const std::string path = folder / "archive.sqlite";
  const std::string copy = folder / "copy.sqlite";
  testing::KissLogBuilder().Pass(3).WriteTo(folder / "pass.kss");
  const auto writer = testing::OpenForWriting(path);
  ASSERT_TRUE(ImportLog(*writer, folder / "pass.kss").Kept());

  // Left uncommitted so the writer holds the write lock while the reader backs up.
  ArchiveBatch uncommitted(*writer);
  ASSERT_EQ(uncommitted.Error(), std::nullopt);
  uncommitted.Add({testing::FrameText(testing::PayloadDigits(testing::ClockedBytes(9, 0, 0))),
                   "2017-05-07 09:00:00", "tnc", true});

  const ArchiveOpening reader = Archive::Open(path, ArchiveAccess::kRead);
  ASSERT_EQ(reader.error, std::nullopt);
  ASSERT_EQ(reader.archive->BackUpTo(copy), std::nullopt);
  const ArchiveOpening copied = Archive::Open(copy, ArchiveAccess::kRead);
  ASSERT_EQ(copied.error, std::nullopt);
  // Three frames from pass.kss; the uncommitted fourth is not in the copy.
  EXPECT_EQ(copied.archive->Counts().value.frames, 3);
  EXPECT_TRUE(copied.archive->Damage().value.empty());

  // The second name spells the same file through a dot folder, and it must be refused the same
  // way.
  for (const std::string& same : {path, (folder / "." / "archive.sqlite").string()}) {
    const auto refused = reader.archive->BackUpTo(same);
    ASSERT_NE(refused, std::nullopt) << same;
    EXPECT_EQ(refused->Message(),
              same + " could not be written: it is the archive itself; name another file");
  }
  // The writer's batch still commits after the backup, bringing the archive to four frames.
  EXPECT_EQ(uncommitted.Commit(), std::nullopt);
  EXPECT_EQ(writer->Counts().value.frames, 4);
  for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
    EXPECT_FALSE(entry.path().filename().string().starts_with(".zarvo.tmp-")) << entry.path();
  }
}

}  // namespace
}  // namespace zarvo
