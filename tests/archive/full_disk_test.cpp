#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>

#include <fstream>

#include "archive/archive.h"
#include "archive/archive_import.h"
#include "support/child_process.h"
#include "support/kiss_log_builder.h"
#include "tools/sample_log.h"

namespace zarvo {
namespace {

using testing::TempFolder;

// An import into an archive on a disk that fills up fails with the reason,
// keeps nothing of that log, and leaves the archive as it was. The child
// mounts a small file system of its own, which takes root.
TEST(ArchiveFullDisk, AnImportThatFillsTheDiskKeepsNothingOfItsLog) {
  const TempFolder folder;
  const auto small_log = folder / "small.kss";
  const auto large_log = folder / "large.kss";
  testing::KissLogBuilder().Pass(10).WriteTo(small_log);
  {
    SampleLogOptions options;
    options.frames = 20'000;
    std::ofstream out(large_log, std::ios::binary);
    WriteSampleLog(out, options);
  }
  const auto disk = folder / "disk";
  std::filesystem::create_directories(disk);

  const auto result = testing::RunInChild([&]() -> std::string {
    if (::unshare(CLONE_NEWNS) != 0 ||
        ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=1m") != 0) {
      return std::string(testing::kSkipMark).append("cannot mount a file system of its own");
    }
    const std::string path = disk / "archive.sqlite";
    auto opening = Archive::Open(path, ArchiveAccess::kWrite);
    if (opening.error) return "open: " + opening.error->Message();
    if (!ImportLog(*opening.archive, small_log).Kept()) return "the small log failed";
    const LogImport large = ImportLog(*opening.archive, large_log);
    const auto counts = opening.archive->Counts();
    return (large.archive_error ? large.archive_error->Message() : std::string("no error")) + "|" +
           std::to_string(counts.value.frames);
  });
  ASSERT_TRUE(result.has_value());
  if (result->starts_with(testing::kSkipMark)) GTEST_SKIP() << *result;
  EXPECT_EQ(*result,
            (disk / "archive.sqlite").string() + " could not be written: the disk is full|10");
}

}  // namespace
}  // namespace zarvo
