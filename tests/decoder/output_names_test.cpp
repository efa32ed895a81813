/*
 * Tests the functions that choose output paths from the log currently loaded. Most return an
 * OutputName: a path and a renamed flag, set when the plain name would land on a log of the load.
 * A renamed path gets a suffix such as -report or -export, or a counter that rises until the name
 * is free. The current file always counts as part of the load. As the link tests show, the
 * comparison also catches a log reached through a symbolic link or through another spelling of its
 * path.
 */
#include "decoder/output_names.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "support/kiss_log_builder.h"

namespace zarvo {
namespace {

// One table row: a label, the loaded log, and the expected OutputName.
struct NameCase {
  std::string name;
  std::string current_file;
  OutputName want;
};

// The stem is the file name up to its first dot. A leading dot belongs to a hidden name, and dots
// in folders never count.
TEST(ReportName, CutsTheFileNameAtItsFirstDot) {
  const NameCase cases[] = {
      {"plain", "/logs/pass1.kss", {"/logs/pass1.tlm", false}},
      {"dot in the folder stays", "/home/u/.local/pass1.kss", {"/home/u/.local/pass1.tlm", false}},
      {"several dots", "/logs/pass1.v2.kss", {"/logs/pass1.tlm", false}},
      {"no dot", "/logs/pass1", {"/logs/pass1.tlm", false}},
      {"no folder", "pass1.kss", {"pass1.tlm", false}},
      {"hidden file keeps its dot", "/logs/.hidden.kss", {"/logs/.hidden.tlm", false}},
      {"hidden file without extension", "/logs/.hidden", {"/logs/.hidden.tlm", false}},
      {"the log itself", "/logs/pass1.tlm", {"/logs/pass1-report.tlm", true}},
      {"the log itself in other case", "/logs/PASS1.TLM", {"/logs/PASS1-report.tlm", true}},
      {"tlm inside a longer name", "/logs/pass1.tlm.kss", {"/logs/pass1.tlm", false}},
  };
  for (const NameCase& row : cases) {
    // With an empty load list only current_file itself is avoided, as the rows that name the log
    // itself show.
    const OutputName got = ReportName(row.current_file, {});
    EXPECT_EQ(got.path, row.want.path) << row.name;
    EXPECT_EQ(got.renamed, row.want.renamed) << row.name;
  }
}

TEST(CsvName, FollowsTheReportRule) {
  // For CsvName only an equal .csv path counts, so a .tlm log does not force a rename.
  const NameCase cases[] = {
      {"plain", "/logs/my.pass.kss", {"/logs/my.csv", false}},
      {"the log itself", "/logs/pass1.csv", {"/logs/pass1-export.csv", true}},
      {"a report is not the log", "/logs/pass1.tlm", {"/logs/pass1.csv", false}},
  };
  for (const NameCase& row : cases) {
    const OutputName got = CsvName(row.current_file, {});
    EXPECT_EQ(got.path, row.want.path) << row.name;
    EXPECT_EQ(got.renamed, row.want.renamed) << row.name;
  }
}

TEST(ChartImageName, FollowsTheReportRule) {
  // ChartImageName returns a plain string with no renamed flag. -chart follows the same cut stem,
  // and the dot in "logs.d" is ignored.
  EXPECT_EQ(ChartImageName("/logs/my.pass.kss"), "/logs/my-chart.png");
  EXPECT_EQ(ChartImageName("/logs.d/.pass1.kss"), "/logs.d/.pass1-chart.png");
  EXPECT_EQ(ChartImageName("/logs/pass1"), "/logs/pass1-chart.png");
}

TEST(SnapshotName, TurnsKssIntoBmpInTheFileNameOnly) {
  struct Case {
    std::string name;
    std::string image_path;
    std::string current_file;
    OutputName want;
  };
  // image_path is joined to the file name by plain concatenation. Every lower-case "kss" in the
  // file name becomes "bmp", and folders keep theirs. When the result equals the log, ".bmp" is
  // appended. With no file loaded the result is the bare prefix.
  const Case cases[] = {
      {"folder prefix without separator", "/img", "/logs/pass1.kss", {"/imgpass1.bmp", false}},
      {"every kss", "/img/", "/logs/kss_pass.kss", {"/img/bmp_pass.bmp", false}},
      {"folders keep their kss", "/kss/img/", "/kss/pass1.kss", {"/kss/img/pass1.bmp", false}},
      {"case-sensitive", "/img/", "/logs/pass1.KSS", {"/img/pass1.KSS", false}},
      {"no kss keeps the name", "/img/", "/logs/pass1.txt", {"/img/pass1.txt", false}},
      {"the log itself", "/logs/", "/logs/pass1.txt", {"/logs/pass1.txt.bmp", true}},
      {"the log itself, spelt otherwise",
       "/logs/./",
       "/logs/pass1.txt",
       {"/logs/./pass1.txt.bmp", true}},
      {"no file loaded", "/img/", "", {"/img/", false}},
  };
  for (const Case& row : cases) {
    const OutputName got = SnapshotName(row.image_path, row.current_file, {});
    EXPECT_EQ(got.path, row.want.path) << row.name;
    EXPECT_EQ(got.renamed, row.want.renamed) << row.name;
  }
}

// X.tlm and X-report.tlm are both taken, so the report counter starts at 2. X.csv is taken, so the
// CSV becomes X-export.csv. X.z.bmp is taken only in /img/, so /other/ keeps the plain name.
TEST(OutputNames, NeverAnyLogOfTheLoad) {
  // X.tlm sorts before X.z.kss, which is loaded last and names the outputs.
  const std::vector<std::string> load = {"/logs/X.tlm", "/logs/X.csv", "/logs/X-report.tlm",
                                         "/img/X.z.bmp", "/logs/X.z.kss"};
  const std::string current = load.back();
  EXPECT_EQ(ReportName(current, load).path, "/logs/X-report-2.tlm");
  EXPECT_TRUE(ReportName(current, load).renamed);
  EXPECT_EQ(CsvName(current, load).path, "/logs/X-export.csv");
  EXPECT_EQ(SnapshotName("/img/", current, load).path, "/img/X.z.bmp.bmp");
  EXPECT_EQ(SnapshotName("/other/", current, load).path, "/other/X.z.bmp");
  EXPECT_FALSE(SnapshotName("/other/", current, load).renamed);
}

TEST(OutputNames, NeverALogOfTheLoadReachedThroughALinkOrAnotherPath) {
  testing::TempFolder folder;
  const std::string a_log = (folder / "a.kss").string();
  const std::string x_log = (folder / "X.tlm").string();
  for (const std::string& log : {a_log, x_log}) std::ofstream(log) << "log";
  // b.tlm is a symbolic link to the first log: a report through it would replace that log.
  std::filesystem::create_symlink(a_log, folder / "b.tlm");
  const std::vector<std::string> load = {a_log, (folder / "b.kss").string()};
  EXPECT_EQ(ReportName(load.back(), load).path, (folder / "b-report.tlm").string());

  // The same log named through another path: a linked folder, as a relative
  // and an absolute path would.
  std::filesystem::create_directory_symlink(folder.path(), folder / "via");
  const std::vector<std::string> other_path = {x_log, (folder / "via" / "X.z.kss").string()};
  EXPECT_EQ(ReportName(other_path.back(), other_path).path,
            (folder / "via" / "X-report.tlm").string());
}

TEST(ConvertedImageName, TurnsBmpIntoPngInTheFileNameOnly) {
  // Only the file name changes: bmp becomes png, and the /bmp/ folder keeps its name.
  EXPECT_EQ(ConvertedImageName("/bmp/bmp_pass.bmp"), "/bmp/png_pass.png");
}

TEST(PngBesideSnapshot, TakesTheSnapshotsNameAndNoLogOfTheLoad) {
  struct Case {
    std::string snapshot;
    std::vector<std::string> load;
    OutputName want;
  };
  // A name with no bmp gets ".png" appended. In the last rows a.png is loaded, so a-2.png is
  // tried. When a-2.png is loaded too, the counter moves on to a-3.png.
  const Case cases[] = {
      {"/img/bmp_pass.bmp", {"/logs/bmp_pass.kss"}, {"/img/bmp_pass.png", false}},
      {"/img/pass1.txt", {"/logs/pass1.txt"}, {"/img/pass1.txt.png", false}},
      {"/logs/a.bmp", {"/logs/a.png", "/logs/a.kss"}, {"/logs/a-2.png", true}},
      {"/logs/a.bmp", {"/logs/a.png", "/logs/a-2.png", "/logs/a.kss"}, {"/logs/a-3.png", true}},
  };
  for (const Case& row : cases) {
    // The current file is the last entry of the load, as when a load is read in order.
    const OutputName got = PngBesideSnapshot(row.snapshot, row.load.back(), row.load);
    EXPECT_EQ(got.path, row.want.path) << row.snapshot;
    EXPECT_EQ(got.renamed, row.want.renamed) << row.snapshot;
  }
}

}  // namespace
}  // namespace zarvo
