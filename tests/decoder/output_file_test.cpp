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
  void TearDown() override {
    fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(dir_);
  }

  static std::string Contents(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
  }

  std::vector<std::string> Entries() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_)) {
      names.push_back(entry.path().filename().string());
    }
    return names;
  }

  const fs::path dir_ = [] {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    auto dir = fs::temp_directory_path() /
               ("zarvo-output-" + std::to_string(::getpid()) + "-" + test->name());
    fs::create_directories(dir);
    return dir;
  }();
  const std::string target_ = (dir_ / "pass1.tlm").string();
};

TEST_F(WriteWholeFileTest, ReplacesTheContentAndKeepsThePermissions) {
  std::ofstream(target_, std::ios::binary) << "an older, longer report\r\n";
  fs::permissions(target_, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

  const std::string contents = "line 1\r\n\xE4\r\n";
  const auto error = WriteWholeFile(target_, contents);

  ASSERT_FALSE(error) << error->Message();
  EXPECT_EQ(Contents(target_), contents);
  EXPECT_EQ(fs::status(target_).permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_EQ(Entries(), std::vector<std::string>{"pass1.tlm"});
}

TEST_F(WriteWholeFileTest, FullDiskLeavesTheOldFileIntact) {
  const std::string old_contents = "the report written yesterday\r\n";
  std::ofstream(target_, std::ios::binary) << old_contents;

  const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
  if (full < 0) GTEST_SKIP() << "/dev/full cannot be opened: " << std::strerror(errno);
  // A real temporary file, but its writes go to /dev/full as on a full disk.
  const auto onto_full_disk = [full](const std::string& target) {
    TempFile temp = CreateTempFileBeside(target);
    if (temp.fd >= 0) ::dup2(full, temp.fd);
    return temp;
  };
  const auto error = WriteWholeFile(target_, std::string(100'000, 'x'), onto_full_disk);

  ::close(full);

  ASSERT_TRUE(error);
  EXPECT_EQ(error->Message(), target_ + " could not be written: No space left on device");
  EXPECT_EQ(Contents(target_), old_contents);
  EXPECT_EQ(Entries(), std::vector<std::string>{"pass1.tlm"});
}

// Root writes into read-only folders anyway, so the write is done as an
// ordinary user.
TEST_F(WriteWholeFileTest, ReadOnlyFolderIsReportedAndLeftAlone) {
  const std::string old_contents = "the report written yesterday\r\n";
  std::ofstream(target_, std::ios::binary) << old_contents;
  fs::permissions(dir_, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);

  const auto message = testing::RunInChild([&] {
    if (std::string why = testing::BecomeOrdinaryUser(); !why.empty()) return why;
    const auto error = WriteWholeFile(target_, "report\r\n");
    return error ? error->Message() : std::string("written");
  });

  ASSERT_TRUE(message);
  if (message->starts_with(testing::kSkipMark)) GTEST_SKIP() << *message;
  EXPECT_EQ(*message, target_ + " could not be written: Permission denied");
  EXPECT_EQ(Contents(target_), old_contents);
  EXPECT_EQ(Entries(), std::vector<std::string>{"pass1.tlm"});
}

}  // namespace
}  // namespace zarvo
