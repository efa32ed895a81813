/*
 * Tests the report (.tlm) and CSV writers on generated logs. Each test loads one or more logs
 * through LogLoader into a FrameTable, then calls WriteTLMFile or WriteCSVFile with a LoadedFiles
 * naming the load. It checks the status text the writer returns and the files left in the folder.
 * FailedWriteTest makes the folder unwritable inside a child process, by filling a disk or by
 * making the folder read-only. It then checks that a failed write names its reason, keeps the old
 * report byte for byte, and leaves no ".tmp-" file behind.
 */
#include "commands/file_commands.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>

#include "decoder/log_loader.h"
#include "support/child_process.h"
#include "support/kiss_log_builder.h"

namespace zarvo {
namespace {

using testing::KissLogBuilder;
using testing::ReadAll;
using testing::TempFolder;

// Counts CRLF pairs, so a last line without CRLF and any lone "\n" are not counted: "a\r\nb\r\n"
// gives 2 and "a\r\nb" gives 1.
int CountLines(const std::string& text) {
  int lines = 0;
  // The search resumes two bytes past each match, so the two bytes of one CRLF are never counted
  // twice.
  for (std::size_t at = text.find("\r\n"); at != std::string::npos;
       at = text.find("\r\n", at + 2)) {
    ++lines;
  }
  return lines;
}

// A load of the one log `path`.
LoadedFiles Only(const QString& path) { return LoadedFiles{.paths = {path}, .CurrentFile = path}; }

// Each test gets a fresh temporary folder, an empty FrameTable and a LogLoader that reads into
// that table; shown_ holds one default string per channel and is handed to the report writer.
class FileCommandsTest : public ::testing::Test {
 protected:
  // Writes a log of `frames` frames under `name`, starts a new load, reads the log into table_ and
  // returns its full path; a read error fails the test, but the path is still returned.
  QString Load(const std::string& name, int frames) {
    KissLogBuilder().Pass(frames).WriteTo(folder_ / name);
    loader_.StartLoad();
    EXPECT_FALSE(loader_.ReadKissFile((folder_ / name).string()).error);
    return QString::fromStdString((folder_ / name).string());
  }
  QString PathOf(const std::string& name) {
    return QString::fromStdString((folder_ / name).string());
  }

  TempFolder folder_;
  FrameTable table_;
  LogLoader loader_{table_};
  std::array<std::string, kChannelCount> shown_{};
};

// With an empty LoadedFiles, both writers refuse with the same text and create nothing in the
// folder.
TEST_F(FileCommandsTest, BeforeAnyLoadNothingIsWritten) {
  EXPECT_EQ(WriteTLMFile(LoadedFiles{}, table_, shown_), QStringLiteral("no input file"));
  EXPECT_EQ(WriteCSVFile(LoadedFiles{}, table_, "."), QStringLiteral("no input file"));
  EXPECT_TRUE(std::filesystem::is_empty(folder_.path()));
}

// The outputs go beside the log and take its name up to the first dot, so "pass1.v2.kss" gives
// "pass1.tlm" and "pass1.csv".
TEST_F(FileCommandsTest, WritesReportAndCsvBesideTheLog) {
  const QString log = Load("pass1.v2.kss", 12);
  EXPECT_EQ(WriteTLMFile(Only(log), table_, shown_), PathOf("pass1.tlm") + " has been written");
  EXPECT_EQ(WriteCSVFile(Only(log), table_, ","), PathOf("pass1.csv") + " has been written");
  // The expectation is a sum whose 12 matches the frame count given to Load: 3 + 12 + 1 + 17 = 33
  // CRLF-ended lines.
  EXPECT_EQ(CountLines(ReadAll(folder_ / "pass1.tlm")), 3 + 12 + 1 + 17);
  // For 12 frames the CSV has 13 lines, one more than the frame count.
  EXPECT_EQ(CountLines(ReadAll(folder_ / "pass1.csv")), 13);
}

// A log named X.tlm or X.csv is exactly the file its writer would produce. The writer must still
// report a written file, say it was renamed to keep the log, and leave the log's bytes as they
// were.
TEST_F(FileCommandsTest, NeverReplacesTheLoadedLog) {
  for (const char* name : {"X.tlm", "X.csv"}) {
    const QString log = Load(name, 2);
    const std::string before = ReadAll(log.toStdString());
    // The writer is chosen by the log's suffix, so each writer meets the file it would itself
    // overwrite.
    const QString status = std::string(name).ends_with("tlm")
                               ? WriteTLMFile(Only(log), table_, shown_)
                               : WriteCSVFile(Only(log), table_, ".");
    EXPECT_FALSE(status.startsWith(log + " ")) << status.toStdString();
    EXPECT_TRUE(status.contains("has been written")) << status.toStdString();
    EXPECT_TRUE(status.contains("keep")) << status.toStdString();
    EXPECT_EQ(ReadAll(log.toStdString()), before) << name;
  }
}

// The name made from the current file, X.z.kss, is X.tlm or X.csv, which is the earlier log of the
// same load. The writer must check every path of the load, not only CurrentFile, and falls back to
// X-report.tlm or X-export.csv.
TEST_F(FileCommandsTest, NeverReplacesAnyLogOfTheLoad) {
  // X.tlm sorts first, so X.z.kss is the current file and names the outputs.
  for (const char* earlier : {"X.tlm", "X.csv"}) {
    Load(earlier, 2);
    Load("X.z.kss", 3);
    const LoadedFiles files{.paths = {PathOf(earlier), PathOf("X.z.kss")},
                            .CurrentFile = PathOf("X.z.kss")};
    const std::string before = ReadAll(folder_ / earlier);
    const bool report = std::string(earlier).ends_with("tlm");
    const QString status =
        report ? WriteTLMFile(files, table_, shown_) : WriteCSVFile(files, table_, ".");
    EXPECT_EQ(status, PathOf(report ? "X-report.tlm" : "X-export.csv") +
                          " has been written (renamed to keep the loaded logs)");
    EXPECT_EQ(ReadAll(folder_ / earlier), before) << earlier;
  }
}

// A folder already named pass1.tlm makes the report write fail, and the status appends the
// system's error text to the path. The CSV call names a log in a folder that does not exist, and
// only the missing success text is checked.
TEST_F(FileCommandsTest, AFailedWriteSaysSoAndWhy) {
  const QString log = Load("pass1.kss", 2);
  std::filesystem::create_directory(folder_ / "pass1.tlm");  // the name is taken by a folder
  EXPECT_EQ(WriteTLMFile(Only(log), table_, shown_),
            PathOf("pass1.tlm") + " could not be written: Is a directory");
  EXPECT_FALSE(
      WriteCSVFile(Only(PathOf("gone/pass1.kss")), table_, ".").contains("has been written"));
}

// Mounts a small file system of its own over `folder` (in a mount namespace
// of this process alone) and fills it up, so that the next write finds the
// disk full. Returns why it could not, or an empty text.
std::string FillUpOwnFileSystem(const std::filesystem::path& folder) {
  // unshare gives this process its own mount namespace. Remounting "/" recursively private keeps
  // the new mount from spreading to other namespaces, and the 256 KiB tmpfs then covers `folder`.
  // Without the needed privileges this returns text starting with kSkipMark, and the test is
  // skipped instead of failed.
  if (::unshare(CLONE_NEWNS) != 0 ||
      ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
      ::mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=256k") != 0) {
    return std::string(testing::kSkipMark) +
           "cannot mount a small file system: " + std::strerror(errno);
  }
  // The log and an old report are written before the filler, so both still fit; the test later
  // looks for the old report's text unchanged.
  KissLogBuilder().Pass(3).WriteTo(folder / "pass1.kss");
  std::ofstream(folder / "pass1.tlm", std::ios::binary) << "the report written yesterday\r\n";
  std::ofstream filler(folder / "filler", std::ios::binary);
  const std::string block(4096, 'x');
  // Writes and flushes 4096-byte blocks until a write or flush fails, which is when the tmpfs has
  // no room left.
  while (filler.write(block.data(), block.size()) && filler.flush()) {
  }
  return {};
}

// Writes the log and an old report, removes write permission for everyone from the folder, then
// switches to an ordinary user. Root is not stopped by permission bits, so the switch is what
// makes the folder unwritable. The result of BecomeOrdinaryUser is returned as the reason text,
// where empty means ready.
std::string ReadOnlyFolder(const std::filesystem::path& folder) {
  KissLogBuilder().Pass(3).WriteTo(folder / "pass1.kss");
  std::ofstream(folder / "pass1.tlm", std::ios::binary) << "the report written yesterday\r\n";
  std::filesystem::permissions(folder,
                               std::filesystem::perms::owner_write |
                                   std::filesystem::perms::group_write |
                                   std::filesystem::perms::others_write,
                               std::filesystem::perm_options::remove);
  return testing::BecomeOrdinaryUser();
}

// `name` becomes the test's name; make_unwritable prepares the folder and returns empty or a
// reason to stop; `reason` is the error text the status must carry.
struct UnwritableCase {
  std::string name;
  std::function<std::string(const std::filesystem::path&)> make_unwritable;
  std::string reason;
};

// Named in test lists by its name rather than its bytes.
void PrintTo(const UnwritableCase& c, std::ostream* out) { *out << c.name; }

class FailedWriteTest : public ::testing::TestWithParam<UnwritableCase> {};

// The body runs in a child process, so the mount namespace, tmpfs and user switch never touch the
// test process. The child returns the status line, the report file's contents and the folder's
// file names, with each part ended by "\n".
TEST_P(FailedWriteTest, KeepsTheOldReportByteForByte) {
  const UnwritableCase& c = GetParam();
  const TempFolder folder;
  const QString log = QString::fromStdString((folder / "pass1.kss").string());
  const auto outcome = testing::RunInChild([&] {
    if (std::string why = c.make_unwritable(folder.path()); !why.empty()) return why;
    FrameTable table;
    // A log that cannot be read yields a text that fails the prefix check below.
    if (LogLoader(table).ReadKissFile(log.toStdString()).error) return std::string("log not read");
    std::string seen = WriteTLMFile(Only(log), table, {}).toStdString() + "\n";
    seen += ReadAll(folder / "pass1.tlm") + "\n";
    for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
      seen += entry.path().filename().string() + " ";
    }
    return seen;
  });
  // Gives the owner full rights again after the child removed write permission, so the folder's
  // files can be removed afterwards.
  std::filesystem::permissions(folder.path(), std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add);
  ASSERT_TRUE(outcome);
  if (outcome->starts_with(testing::kSkipMark)) GTEST_SKIP() << *outcome;
  const std::string report = (folder / "pass1.tlm").string();
  EXPECT_TRUE(outcome->starts_with(report + " could not be written: " + c.reason + "\n"))
      << *outcome;
  // The old text followed by the separator "\n" shows that the report file still holds exactly the
  // old line.
  EXPECT_NE(outcome->find("\nthe report written yesterday\r\n\n"), std::string::npos) << *outcome;
  // The outcome includes the folder listing, so any temporary file left behind by the failed write
  // would show up here.
  EXPECT_EQ(outcome->find(".tmp-"), std::string::npos) << *outcome;
}

// The last argument names each instance by param.name, giving names such as
// Unwritable/FailedWriteTest.FullDisk.
INSTANTIATE_TEST_SUITE_P(
    Unwritable, FailedWriteTest,
    ::testing::Values(UnwritableCase{"FullDisk", FillUpOwnFileSystem, "No space left on device"},
                      // The report there is root's own, so the ordinary user may
                      // not write it in place either.
                      UnwritableCase{"ReadOnlyFolderAsOrdinaryUser", ReadOnlyFolder,
                                     "Permission denied"}),
    [](const ::testing::TestParamInfo<UnwritableCase>& test) { return test.param.name; });

}  // namespace
}  // namespace zarvo
