#include "commands/file_commands.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "decoder/kiss_reader.h"
#include "support/kiss_log_builder.h"

namespace zarvo {
namespace {

using testing::KissLogBuilder;
using testing::TempFolder;

std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

int CountLines(const std::string& text) {
  int lines = 0;
  for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2)) {
    ++lines;
  }
  return lines;
}

class FileCommandsTest : public ::testing::Test {
 protected:
  QString Load(const std::string& name, int frames) {
    KissLogBuilder().Pass(frames).WriteTo(folder_ / name);
    table_.Reset();
    EXPECT_FALSE(ReadKissFile((folder_ / name).string(), table_));
    return QString::fromStdString((folder_ / name).string());
  }
  QString PathOf(const std::string& name) { return QString::fromStdString((folder_ / name).string()); }

  TempFolder folder_;
  FrameTable table_;
  std::array<std::string, kChannelCount> shown_{};
};

TEST_F(FileCommandsTest, BeforeAnyLoadNothingIsWritten) {
  EXPECT_EQ(WriteTLMFile(QString(), table_, shown_), QStringLiteral("no input file"));
  EXPECT_EQ(WriteCSVFile(QString(), table_, "."), QStringLiteral("no input file"));
  EXPECT_TRUE(std::filesystem::is_empty(folder_.path()));
}

TEST_F(FileCommandsTest, WritesReportAndCsvBesideTheLog) {
  const QString log = Load("pass1.v2.kss", 12);
  EXPECT_EQ(WriteTLMFile(log, table_, shown_), PathOf("pass1.tlm") + " has been written");
  EXPECT_EQ(WriteCSVFile(log, table_, ","), PathOf("pass1.csv") + " has been written");
  EXPECT_EQ(CountLines(ReadAll(folder_ / "pass1.tlm")), 3 + 12 + 1 + 17);
  EXPECT_EQ(CountLines(ReadAll(folder_ / "pass1.csv")), 13);
}

TEST_F(FileCommandsTest, NeverReplacesTheLoadedLog) {
  for (const char* name : {"X.tlm", "X.csv"}) {
    const QString log = Load(name, 2);
    const std::string before = ReadAll(log.toStdString());
    const QString status = std::string(name).ends_with("tlm") ? WriteTLMFile(log, table_, shown_)
                                                               : WriteCSVFile(log, table_, ".");
    EXPECT_FALSE(status.startsWith(log + " ")) << status.toStdString();
    EXPECT_TRUE(status.contains("has been written")) << status.toStdString();
    EXPECT_TRUE(status.contains("keep")) << status.toStdString();
    EXPECT_EQ(ReadAll(log.toStdString()), before) << name;
  }
}

TEST_F(FileCommandsTest, AFailedWriteSaysSoAndWhy) {
  const QString log = Load("pass1.kss", 2);
  std::filesystem::create_directory(folder_ / "pass1.tlm");  // the name is taken by a folder
  EXPECT_EQ(WriteTLMFile(log, table_, shown_),
            PathOf("pass1.tlm") + " could not be written: Is a directory");
  EXPECT_FALSE(WriteCSVFile(PathOf("gone/pass1.kss"), table_, ".").contains("has been written"));
}

}  // namespace
}  // namespace zarvo
