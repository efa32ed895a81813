/*
 * Checks that importing a log keeps all of it or none of it. A forked child commits a small log,
 * then starts a large one and writes a byte to a pipe once its progress passes half-way; the
 * parent kills it there. The parent then checks SQLite's integrity report, that only the small
 * log's rows exist, and that importing both again adds just the large log. A second test stops an
 * import through ImportControl's cancel callback and checks the same.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "archive/archive.h"
#include "archive/archive_import.h"
#include "archive_test_support.h"
#include "support/kiss_log_builder.h"
#include "tools/sample_log.h"

namespace zarvo {
namespace {

using testing::OpenForWriting;
using testing::TempFolder;

// Writes a generated sample log and returns the telemetry frame count the generator reports, the
// number the archive is expected to gain from it.
int WriteLog(const std::filesystem::path& path, int frames, std::uint64_t seed) {
  SampleLogOptions options;
  options.frames = frames;
  options.seed = seed;
  std::ofstream out(path, std::ios::binary);
  return WriteSampleLog(out, options).telemetry_frames;
}

std::string IntegrityCheck(const std::filesystem::path& path) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
  sqlite3_stmt* statement = nullptr;
  sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &statement, nullptr);
  std::string result;
  while (sqlite3_step(statement) == SQLITE_ROW) {
    result += reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
  }
  sqlite3_finalize(statement);
  sqlite3_close(db);
  return result;
}

// The process is killed in the middle of a large import, after a small one
// has committed: the small log is there whole, the large one not at all, and
// importing both again adds exactly what is missing.
TEST(ArchiveCrash, KilledInTheMiddleOfAnImportKeepsEachFileWholeOrNotAtAll) {
  const TempFolder folder;
  const auto archive_path = folder / "archive.sqlite";
  const auto small_log = folder / "small.kss";
  const auto large_log = folder / "large.kss";
  const int small_frames = WriteLog(small_log, 500, 1);
  const int large_frames = WriteLog(large_log, 200'000, 2);

  // ready carries one byte from child to parent, so the parent's read blocks until the child is
  // half-way through the large log.
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(ready[0]);
    auto opening = Archive::Open(archive_path, ArchiveAccess::kWrite);
    // _exit ends the child without running the exit handlers and stream flushes of the copied test
    // process; exit code 1 marks a failed open or small import.
    if (opening.error || !ImportLog(*opening.archive, small_log).Kept()) ::_exit(1);
    ImportControl control;
    control.progress = [&](long long frames_read) {
      // The mark goes when the count lands just past 100,000, half of the large log; more than one
      // write does no harm, as the parent reads a single byte.
      if (frames_read >= 100'000 && frames_read < 100'000 + 4096) {
        [[maybe_unused]] const auto written = ::write(ready[1], "k", 1);
      }
    };
    ImportLog(*opening.archive, large_log, control);
    ::_exit(2);  // not meant to get here
  }
  ::close(ready[1]);
  char mark = 0;
  // The parent closed its write end first, so if the child ends before the mark, read sees end of
  // file, returns 0 and midway is false.
  const bool midway = ::read(ready[0], &mark, 1) == 1;
  ::kill(child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);
  ::close(ready[0]);
  ASSERT_TRUE(midway) << "the child ended before it was half-way";
  // Confirms the child died by the kill rather than by either _exit.
  ASSERT_TRUE(WIFSIGNALED(status));

  EXPECT_EQ(IntegrityCheck(archive_path), "ok");
  const auto archive = OpenForWriting(archive_path);
  ASSERT_NE(archive, nullptr);
  EXPECT_EQ(archive->Counts().value.frames, small_frames);
  EXPECT_EQ(archive->Counts().value.receptions, small_frames);

  EXPECT_EQ(ImportLog(*archive, small_log).counts.new_receptions, 0);
  const LogImport again = ImportLog(*archive, large_log);
  // Every large frame counts as new again, so nothing of the killed import was kept.
  EXPECT_EQ(again.counts.new_frames, large_frames);
  EXPECT_EQ(archive->Counts().value.frames, small_frames + large_frames);
  EXPECT_EQ(IntegrityCheck(archive_path), "ok");
}

TEST(ArchiveCancel, ACancelledImportKeepsNothingOfItsLogAndAllOfTheOnesBefore) {
  const TempFolder folder;
  const int small_frames = WriteLog(folder / "small.kss", 500, 1);
  WriteLog(folder / "large.kss", 20'000, 2);
  const auto archive = OpenForWriting(folder / "archive.sqlite");
  ASSERT_NE(archive, nullptr);
  ASSERT_TRUE(ImportLog(*archive, folder / "small.kss").Kept());

  ImportControl control;
  long long told = 0;
  control.progress = [&told](long long frames_read) { told = frames_read; };
  // Cancel turns true once the last report reaches 8192; told staying at exactly 8192 shows no
  // progress was reported after cancelling.
  control.cancelled = [&told] { return told >= 8192; };
  const LogImport cancelled = ImportLog(*archive, folder / "large.kss", control);
  EXPECT_TRUE(cancelled.cancelled);
  EXPECT_FALSE(cancelled.Kept());
  EXPECT_EQ(told, 8192);
  EXPECT_EQ(archive->Counts().value.frames, small_frames);
}

}  // namespace
}  // namespace zarvo
