/*
 * Tests WriteWholeFile, which replaces a file's content and returns an optional error whose
 * Message names the path and the reason. Each test gets its own folder from the fixture.
 * Afterwards the tests check the file's bytes, its permission bits and the folder listing, and the
 * listing shows that no temporary file was left behind. One test passes its own temp-file maker as
 * a third argument. Others run the write in a child process as an ordinary user, because root
 * ignores permission bits.
 */
#include "decoder/output_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "support/child_process.h"

namespace zarvo {
namespace {

namespace fs = std::filesystem;

class WriteWholeFileTest : public ::testing::Test {
 protected:
  // Owner rights are added back first because some tests remove write or search from the folder.
  // Without them remove_all could fail to delete the entries, and the folder would stay behind.
  void TearDown() override {
    fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(dir_);
  }

  static std::string Contents(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    // Reads the file as raw bytes. The value-initialised second iterator is end-of-stream, so a
    // missing file gives an empty string.
    return {std::istreambuf_iterator<char>(file), {}};
  }

  // Returns names only, in directory order. Tests compare it with a single name, so order never
  // matters. A leftover temporary file would show up here as a second entry.
  std::vector<std::string> Entries() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_)) {
      names.push_back(entry.path().filename().string());
    }
    return names;
  }

  // Runs once per test object. The folder name joins the process id and the test name, for example
  // zarvo-output-1234-FullDiskLeavesTheOldFileIntact, so concurrent runs of one test do not share
  // a folder.
  const fs::path dir_ = [] {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    auto dir = fs::temp_directory_path() /
               ("zarvo-output-" + std::to_string(::getpid()) + "-" + test->name());
    fs::create_directories(dir);
    return dir;
  }();
  // Must be declared after dir_, because members are initialised in declaration order and this one
  // reads dir_.
  const std::string target_ = (dir_ / "pass1.tlm").string();
};

TEST_F(WriteWholeFileTest, ReplacesTheContentAndKeepsThePermissions) {
  // The old content is longer than the new. If the file were not cut to the new length, a tail
  // would remain and Contents would differ.
  std::ofstream(target_, std::ios::binary) << "an older, longer report\r\n";
  // The mode is 0640, which a newly created file would not normally get. Seeing it again
  // afterwards shows the mode was carried over.
  fs::permissions(target_, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

  // CR LF and an 8-bit byte check that the bytes are written as given, with no newline or text
  // conversion.
  const std::string contents = "line 1\r\n\xE4\r\n";
  const auto error = WriteWholeFile(target_, contents);

  // The streamed message is evaluated only when the assertion fails, which is the only time error
  // holds a value to dereference.
  ASSERT_FALSE(error) << error->Message();
  EXPECT_EQ(Contents(target_), contents);
  EXPECT_EQ(fs::status(target_).permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_EQ(Entries(), std::vector<std::string>{"pass1.tlm"});
}

TEST_F(WriteWholeFileTest, FullDiskLeavesTheOldFileIntact) {
  const std::string old_contents = "the report written yesterday\r\n";
  std::ofstream(target_, std::ios::binary) << old_contents;

  // /dev/full opens normally, but every write to it fails with ENOSPC. O_CLOEXEC keeps the
  // descriptor out of any child process.
  const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
  if (full < 0) GTEST_SKIP() << "/dev/full cannot be opened: " << std::strerror(errno);
  // A real temporary file, but its writes go to /dev/full as on a full disk.
  const auto onto_full_disk = [full](const std::string& target) {
    TempFile temp = CreateTempFileBeside(target);
    // After dup2 the temp file's descriptor points at /dev/full. The file still exists by name in
    // the folder, so the Entries check below requires WriteWholeFile to remove it after the failed
    // write.
    if (temp.fd >= 0) ::dup2(full, temp.fd);
    return temp;
  };
  // The third argument replaces the default temp-file maker with the lambda above.
  const auto error = WriteWholeFile(target_, std::string(100'000, 'x'), onto_full_disk);

  ::close(full);

  ASSERT_TRUE(error);
  // The message is the path, a fixed phrase, then the system's text for the error.
  EXPECT_EQ(error->Message(), target_ + " could not be written: No space left on device");
  EXPECT_EQ(Contents(target_), old_contents);
  EXPECT_EQ(Entries(), std::vector<std::string>{"pass1.tlm"});
}

// Root writes into read-only folders anyway, so the write is done as an
// ordinary user. Where the report itself may be written, it is written in
// place; where not, it is left alone and the reason told.
TEST_F(WriteWholeFileTest, ReadOnlyFolderWritesAWritableReportInPlace) {
  // Each case gives the report's mode and the result the child should report: either "written" or
  // the error message.
  struct Case {
    std::string name;
    fs::perms report_permissions;
    std::string want_message;
    std::string want_contents;
  };
  const std::string old_contents = "the report written yesterday, longer than today's\r\n";
  // The first mode is 0666, writable by the ordinary user. The second is 0600, writable only by
  // the owner that created it here.
  const Case cases[] = {
      {"report writable by all",
       fs::perms::all & ~(fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec),
       "written", "report\r\n"},
      {"report writable by its owner only", fs::perms::owner_read | fs::perms::owner_write,
       target_ + " could not be written: Permission denied", old_contents},
  };
  for (const Case& c : cases) {
    // Restores the folder's owner rights at the start of each case, since the previous case
    // removed write from it.
    fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add);
    std::ofstream(target_, std::ios::binary) << old_contents;
    fs::permissions(target_, c.report_permissions);
    // With write removed for everyone, the ordinary user cannot create a temporary file beside the
    // report. The only way left is to write the report in place.
    fs::permissions(dir_, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);

    // The lambda runs in a child process, so dropping the user identity does not affect this test
    // process. The child's returned string comes back as an optional.
    const auto message = testing::RunInChild([&] {
      if (std::string why = testing::BecomeOrdinaryUser(); !why.empty()) return why;
      const auto error = WriteWholeFile(target_, "report\r\n");
      return error ? error->Message() : std::string("written");
    });

    ASSERT_TRUE(message) << c.name;
    // BecomeOrdinaryUser returns a text starting with kSkipMark when the identity cannot be
    // dropped, and the test is then skipped rather than failed.
    if (message->starts_with(testing::kSkipMark)) GTEST_SKIP() << *message;
    EXPECT_EQ(*message, c.want_message) << c.name;
    // Read by the parent after the child has finished. In the refused case the longer old content
    // must still be whole.
    EXPECT_EQ(Contents(target_), c.want_contents) << c.name;
    EXPECT_EQ(Entries(), std::vector<std::string>{"pass1.tlm"}) << c.name;
  }
}

// A read-only report stays as it is whether or not its folder may be
// written, and for root as for anyone.
TEST_F(WriteWholeFileTest, LeavesAReadOnlyReportAlone) {
  const std::string old_contents = "the report the user keeps\r\n";
  // Runs once with a writable folder and once without. In both the process keeps its own identity,
  // so the test also covers a run as root.
  for (const bool folder_writable : {true, false}) {
    fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add);
    // Removes the report first because the previous pass left it read-only. Opening it for writing
    // could fail for a non-root user, while removing it needs only folder write, which the line
    // above restored.
    fs::remove(target_);
    std::ofstream(target_, std::ios::binary) << old_contents;
    // Mode 0440, with no write bit for anyone.
    fs::permissions(target_, fs::perms::owner_read | fs::perms::group_read);
    if (!folder_writable) fs::permissions(dir_, fs::perms::owner_write, fs::perm_options::remove);

    const auto error = WriteWholeFile(target_, "report\r\n");

    ASSERT_TRUE(error) << folder_writable;
    // The message has no system error text. For root, whom the kernel would let write, the old
    // content must still remain, so the refusal follows the mode bits alone.
    EXPECT_EQ(error->Message(), target_ + " is read-only") << folder_writable;
    EXPECT_EQ(Contents(target_), old_contents) << folder_writable;
  }
}

TEST_F(WriteWholeFileTest, WritesANameOfAnyAllowedLength) {
  // 255 bytes is the longest file name; the temporary name must not add to it.
  const std::string longest = (dir_ / std::string(255, 'r')).string();
  const auto error = WriteWholeFile(longest, "report\r\n");
  ASSERT_FALSE(error) << error->Message();
  EXPECT_EQ(Contents(longest), "report\r\n");
  // A single entry shows the report exists and no temporary name was left.
  EXPECT_EQ(Entries().size(), 1u);
}

TEST_F(WriteWholeFileTest, WritesThroughSymbolicLinks) {
  fs::create_directory(dir_ / "reports");
  std::ofstream(dir_ / "reports" / "pass1.tlm", std::ios::binary) << "yesterday\r\n";
  // pass1.tlm -> link -> reports/pass1.tlm, relative links both; and a link
  // to a report not written yet.
  fs::create_symlink("reports/pass1.tlm", dir_ / "link");
  // Both links are relative, so they resolve against dir_, not the working directory.
  fs::create_symlink("link", target_);
  // A dangling link: writing through it must create reports/new.tlm.
  fs::create_symlink("reports/new.tlm", dir_ / "new.tlm");

  ASSERT_FALSE(WriteWholeFile(target_, "today\r\n"));
  ASSERT_FALSE(WriteWholeFile((dir_ / "new.tlm").string(), "new\r\n"));

  // All three paths are still links afterwards, so each write reached the file at the end of its
  // chain and did not replace a link with a plain file.
  EXPECT_TRUE(fs::is_symlink(target_));
  EXPECT_TRUE(fs::is_symlink(dir_ / "link"));
  EXPECT_TRUE(fs::is_symlink(dir_ / "new.tlm"));
  EXPECT_EQ(Contents(dir_ / "reports" / "pass1.tlm"), "today\r\n");
  EXPECT_EQ(Contents(dir_ / "reports" / "new.tlm"), "new\r\n");
}

}  // namespace
}  // namespace zarvo
