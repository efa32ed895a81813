/*
 * Drives the archive subcommands through RunArchiveCommand with string streams and checks exact
 * output, messages and exit statuses. The fixture writes two logs into a temporary folder. Run
 * puts --archive and the fixture's database path right after the subcommand unless told not to, so
 * most tests import both logs with ImportBoth and then query that same file. forget's question
 * goes through an injected callback that tests replace to answer it. One test runs the built
 * program through a shell to see how a standard output that cannot be written ends it.
 */
#include "cli/archive_command.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

#include "archive/archive_csv.h"
#include "archive/archive_test_support.h"
#include "support/kiss_log_builder.h"
#include "support/two_payloads.h"

namespace zarvo::cli {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;

// Exit status and everything one run wrote to each stream.
struct Outcome {
  int status;
  std::string out;
  std::string err;
};

// Splits on '\n'; a trailing newline adds no empty last line, so the size is the number of printed
// lines.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Two logs: a pass of three frames on 2017-05-07 from 08:00:00, and the two
// hand-checked payloads on 2026-12-13 at 03:30:00 and 03:30:07.
class ArchiveCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Three frames one second apart, which later show as the pass from 08:00:00 to 08:00:02.
    testing::KissLogBuilder().Pass(3).WriteTo(pass_);
    std::ofstream(two_, std::ios::binary) << testing::TwoFramesLog();
  }

  // `ask` answers forget's question; the default fails a test that asks.
  Outcome Run(
      std::vector<std::string> args, bool with_archive = true,
      const ArchiveQuestion& ask = [](std::string_view question) {
        // After failing the test it returns nullopt, the answer that makes forget refuse with
        // status 2, as when standard input is no terminal.
        ADD_FAILURE() << "asked: " << question;
        return std::optional<bool>();
      }) const {
    if (with_archive) {
      // --archive goes right after the subcommand, so {"import", log} becomes {"import",
      // "--archive", path, log}; with no arguments at all, the pair is the whole list.
      args.insert(args.begin() + (args.empty() ? 0 : 1), {"--archive", archive_});
    }
    std::ostringstream out;
    std::ostringstream err;
    // The real system clock is handed in, so no test here fixes the current time.
    const int status = RunArchiveCommand(args, out, err, std::chrono::system_clock::now, ask);
    return {status, out.str(), err.str()};
  }

  void ImportBoth() const {
    const Outcome run = Run({"import", pass_, two_});
    // An ASSERT inside a helper only returns from ImportBoth, so the calling test goes on after a
    // failed import, with the failure recorded.
    ASSERT_EQ(run.status, 0) << run.err;
  }

  TempFolder folder_;
  // Members are built in declaration order, so folder_ exists before these paths are made inside
  // it.
  const std::string archive_ = (folder_ / "archive.sqlite").string();
  const std::string pass_ = (folder_ / "pass.kss").string();
  const std::string two_ = (folder_ / "two.kss").string();
};

TEST_F(ArchiveCommandTest, ImportTellsEachLogAndTheTotal) {
  const Outcome first = Run({"import", pass_, two_});
  EXPECT_EQ(first.status, 0) << first.err;
  // Each log's counts get a line of their own, followed by a total line that sums them.
  EXPECT_EQ(first.out, pass_ + ": 3 frames read, 3 new, 3 receptions added\n" + two_ +
                           ": 2 frames read, 2 new, 2 receptions added\n"
                           "total: 5 frames read, 5 new, 5 receptions added\n");
  EXPECT_EQ(first.err, "");

  // Importing the same log again reads its frames but finds none new and adds no receptions, since
  // the same frames from the same station are already held.
  const Outcome again = Run({"import", two_});
  EXPECT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(again.out, two_ +
                           ": 2 frames read, 0 new, 0 receptions added\n"
                           "total: 2 frames read, 0 new, 0 receptions added\n");
}

// A reception is one frame heard by one station in one second: copies of a
// log add none, another station's log of the pass adds its own.
TEST_F(ArchiveCommandTest, ImportCountsTheReceptionsNewToTheirStation) {
  // Two copies with the same contents, one with the same file name in another folder and one
  // renamed, show that neither path nor name makes a reception new.
  fs::create_directories(folder_ / "copies");
  const std::string copy = (folder_ / "copies" / "pass.kss").string();
  const std::string renamed = (folder_ / "copies" / "renamed.kss").string();
  fs::copy_file(pass_, copy);
  fs::copy_file(pass_, renamed);
  struct Step {
    std::vector<std::string> args;
    std::string want_out;
  };
  // With no station, both copies add nothing. Naming a station makes the same frames new
  // receptions of that station. The station name matches without regard to case, so the upper-case
  // spelling adds nothing.
  const Step steps[] = {
      {{"import", pass_}, pass_ + ": 3 frames read, 3 new, 3 receptions added\n"},
      {{"import", copy, renamed},
       copy + ": 3 frames read, 0 new, 0 receptions added\n" + renamed +
           ": 3 frames read, 0 new, 0 receptions added\n"
           "total: 6 frames read, 0 new, 0 receptions added\n"},
      {{"import", "--station", "dl1abc", copy},
       copy + ": 3 frames read, 0 new, 3 receptions added\n"},
      {{"import", "--station=DL1ABC", renamed},
       renamed + ": 3 frames read, 0 new, 0 receptions added\n"},
  };
  for (const Step& step : steps) {
    const Outcome run = Run(step.args);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    // Only the start is compared, which leaves out the total line that each import prints.
    EXPECT_TRUE(run.out.starts_with(step.want_out)) << run.out;
  }
  const Outcome passes = Run({"passes"});
  // The sources come as copy, renamed, then pass_: the order of the path strings, not of import.
  // The empty last column is the elevation.
  EXPECT_EQ(passes.out, "1\t2017-05-07T08:00:00Z\t2017-05-07T08:00:02Z\t3\t" + copy + ", " +
                            renamed + ", " + pass_ + "\t\n");
}

TEST_F(ArchiveCommandTest, ImportGoesOnPastALogThatCannotBeRead) {
  const std::string missing = (folder_ / "missing.kss").string();
  const Outcome run = Run({"import", missing, two_});
  // One log that cannot be read makes the status 1, yet the readable log after it is still
  // imported and reported.
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err,
            "zarvo-decode: " + missing + " could not be read: No such file or directory\n");
  EXPECT_EQ(Lines(run.out).at(0), two_ + ": 2 frames read, 2 new, 2 receptions added");
}

TEST_F(ArchiveCommandTest, ImportMakesTheArchiveInTheDataHomeByDefault) {
  const std::string data_home = (folder_ / "data").string();
  ::setenv("XDG_DATA_HOME", data_home.c_str(), 1);
  // Without --archive the command makes its database under XDG_DATA_HOME, here
  // data/zarvo/archive.sqlite. The variable is unset right after the run, so later tests do not
  // see it.
  const Outcome run = Run({"import", two_}, false);
  ::unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(fs::exists(folder_ / "data" / "zarvo" / "archive.sqlite"));
}

TEST_F(ArchiveCommandTest, PassesListsEachPass) {
  ImportBoth();
  const Outcome all = Run({"passes"});
  EXPECT_EQ(all.status, 0) << all.err;
  // Without elements the elevation is empty.
  EXPECT_EQ(all.out, "1\t2017-05-07T08:00:00Z\t2017-05-07T08:00:02Z\t3\t" + pass_ +
                         "\t\n"
                         "2\t2026-12-13T03:30:00Z\t2026-12-13T03:30:07Z\t2\t" +
                         two_ + "\t\n");
  // Passes are cut to the range: a --from between the second pass's two frames leaves one frame,
  // with start and end both at 03:30:07, and the listed passes are numbered from 1 again. --header
  // adds a line of column names.
  const Outcome later = Run({"passes", "--from", "2026-12-13T03:30:05", "--missed", "--header"});
  EXPECT_EQ(later.out,
            "pass\tstart (UTC)\tend (UTC)\tframes\tsources\tgreatest elevation (°)\n"
            "1\t2026-12-13T03:30:07Z\t2026-12-13T03:30:07Z\t1\t" +
                two_ + "\t\n");
}

TEST_F(ArchiveCommandTest, ForgetTellsWhatGoesAndAsksFirst) {
  ImportBoth();
  // forget uses this same wording in its question, in its refusal and in its report of what it
  // took out.
  const std::string whole_pass =
      "3 receptions of 2017-05-07T08:00:00Z to 2017-05-07T08:00:02Z, read from " + pass_ +
      ", and the 3 frames they leave without a reception";
  std::vector<std::string> asked;
  // Makes a question callback that records each question and gives back a fixed answer.
  const auto answer = [&asked](std::optional<bool> given) {
    return [&asked, given](std::string_view question) {
      asked.emplace_back(question);
      return given;
    };
  };
  const std::vector<std::string> forget_pass = {"forget", "--pass", "2017-05-07T08:00:00Z"};

  // With no answer forget cannot ask, so it exits 2 and takes nothing out.
  Outcome run = Run(forget_pass, true, answer(std::nullopt));
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "zarvo-decode: archive forget would take out of " + archive_ + " " +
                         whole_pass +
                         ", and asks first; standard input is no terminal: give --yes to take "
                         "them out without asking\n");
  run = Run(forget_pass, true, answer(false));
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "Nothing taken out.\n");
  // Two questions so far: the one left unanswered and the one answered no.
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[1],
            "This would take out of " + archive_ + " " + whole_pass + ".\nTake them out? [y/N] ");
  // Both passes are still listed, so neither the refusal nor the answer no took anything out.
  EXPECT_EQ(Lines(Run({"passes"}).out).size(), 2u) << "neither took anything out";

  run = Run(forget_pass, true, answer(true));
  EXPECT_EQ(run.status, 0) << run.err;
  // Answered yes, the first pass goes, and the second log's pass remains, now numbered 1.
  EXPECT_EQ(run.out, "Taken out of " + archive_ + ": " + whole_pass + ".\n");
  EXPECT_EQ(
      Lines(Run({"passes"}).out),
      std::vector<std::string>{"1\t2026-12-13T03:30:00Z\t2026-12-13T03:30:07Z\t2\t" + two_ + "\t"});

  // A script says --yes and is not asked; a log is named as import was given it.
  run = Run({"forget", "--yes", "--source", fs::relative(two_).string()});
  // The relative path names the file that import was given as an absolute path, and it still
  // matches.
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Run({"passes"}).out, "");
  // The yes answer was the third question. The --yes run used Run's default callback, which would
  // have failed the test had it been called.
  EXPECT_EQ(asked.size(), 3u);
}

TEST_F(ArchiveCommandTest, ForgetTellsWhyItFindsNothingToTakeOut) {
  ImportBoth();
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string want_message;
  };
  // Each case names something forget cannot find, and the message points to what is there instead.
  // A date with no time is read as midnight UTC, as the second message shows.
  const Case cases[] = {
      {"a time within a pass",
       {"forget", "--yes", "--pass", "2017-05-07 08:00:01"},
       "no pass begins at 2017-05-07T08:00:01Z: the frame of that time is of the pass that "
       "begins at 2017-05-07T08:00:00Z"},
      {"a time of no frame",
       {"forget", "--yes", "--pass", "2017-05-07"},
       "no pass begins at 2017-05-07T00:00:00Z: archive passes lists the passes and their "
       "starts"},
      {"a log never imported",
       {"forget", "--yes", "--source", "/logs/other.kss"},
       archive_ + " holds nothing read from '/logs/other.kss': archive passes lists the sources "
                  "of each pass"},
  };
  for (const Case& row : cases) {
    const Outcome run = Run(row.args);
    EXPECT_EQ(run.status, 1) << row.name;
    EXPECT_EQ(run.err, "zarvo-decode: " + row.want_message + "\n") << row.name;
  }
  EXPECT_EQ(Lines(Run({"passes"}).out).size(), 2u);
}

TEST_F(ArchiveCommandTest, ExportWritesOneLinePerFrameInTimeOrder) {
  ImportBoth();
  // The same frames heard again add no reception, and export still writes each frame once.
  ASSERT_EQ(Run({"import", two_}).status, 0);  // a second reception changes nothing
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::vector<std::string> want_starts;  // of each line
  };
  // want_starts holds the expected beginning of each line. The CSV header comes first, without the
  // last character that Lines strips, and then frames in time order across both logs. --to with a
  // date takes in that whole day, while --to with a time takes in only that second.
  const Case cases[] = {
      {"csv",
       {"export"},
       {ArchiveCsvHeader().substr(0, ArchiveCsvHeader().size() - 1),
        "2017-05-07T08:00:00Z,2000/00/00 00:00:00,1,0.00,", "2017-05-07T08:00:01Z,",
        "2017-05-07T08:00:02Z,", "2026-12-13T03:30:00Z,2017/01/02 03:04:05,2,48.00,61.00,",
        "2026-12-13T03:30:07Z,2026/12/31 23:58:59,2,253.00,"}},
      {"csv up to a date, the whole day",
       {"export", "--to", "2017-05-07"},
       {"utc,obc_time,pass,Status Power MCU,", "2017-05-07T08:00:00Z,", "2017-05-07T08:00:01Z,",
        "2017-05-07T08:00:02Z,"}},
      {"csv up to a time, that second",
       {"export", "--to", "2017-05-07 08:00:01", "--format", "csv"},
       {"utc,", "2017-05-07T08:00:00Z,", "2017-05-07T08:00:01Z,"}},
      {"tsv",
       {"export", "--from", "2020-01-01", "--format", "tsv"},
       {"1\t2026-12-13 03:30:00\t2017/01/02 03:04:05\t48.00\t61.00\t137.18\t5.40\t",
        "2\t2026-12-13 03:30:07\t"}},
      {"json",
       {"export", "--from=2026-12-13T03:30:07", "--format=json"},
       {R"({"frame":1,"stamp":"2026-12-13 03:30:07","obc_time":"2026/12/31 23:58:59",)"}},
      {"influx",
       {"export", "--from", "2026-12-13T03:30:07", "--format", "influx"},
       {"zarvo_telemetry frame=1i,stamp=\"2026-12-13 03:30:07\","}},
  };
  for (const Case& row : cases) {
    const Outcome run = Run(row.args);
    EXPECT_EQ(run.status, 0) << row.name << ": " << run.err;
    const std::vector<std::string> lines = Lines(run.out);
    ASSERT_EQ(lines.size(), row.want_starts.size()) << row.name << ":\n" << run.out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      EXPECT_TRUE(lines[i].starts_with(row.want_starts[i]))
          << row.name << ", line " << i << ": " << lines[i];
    }
  }
  // With no range, the last influx line is the latest frame's, and it ends with that frame's
  // timestamp.
  EXPECT_TRUE(
      Lines(Run({"export", "--format", "influx"}).out).back().ends_with(" 1797132607000000000"));
}

TEST_F(ArchiveCommandTest, StatsSumsUpAChannelByPassOrDay) {
  ImportBoth();
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string want;
  };
  // Battery voltage shows 5.40 and 9.43 for the two payloads, Main MCU SEL 54 and 227.
  const Case cases[] = {
      {"by pass",
       {"stats", "--channel", "Batt Voltage", "--from", "2026-01-01"},
       "2026-12-13T03:30:00Z\t2\t5.40\t9.43\t7.42\n"},
      {"by day, a name in any case",
       {"stats", "--channel", "main mcu sel", "--by", "day", "--from", "2026-01-01"},
       "2026-12-13T00:00:00Z\t2\t54\t227\t140.50\n"},
      {"a range of no frames", {"stats", "--channel", "Batt Voltage", "--to", "2001-01-01"}, ""},
      {"a header with the unit",
       {"stats", "--header", "--channel", "Batt Voltage", "--from", "2026-01-01"},
       "pass start (UTC)\tframes\tmin (V)\tmax (V)\tmean (V)\n"
       "2026-12-13T03:30:00Z\t2\t5.40\t9.43\t7.42\n"},
      {"a header without a unit",
       {"stats", "--channel", "main mcu sel", "--by", "day", "--to", "2001-01-01", "--header"},
       "day (UTC)\tframes\tmin\tmax\tmean\n"},
  };
  // The mean of the two shown voltages is about (5.40 + 9.43) / 2, printed as 7.42, and (54 + 227)
  // / 2 = 140.50. The day group starts at midnight UTC of the payloads' day.
  for (const Case& row : cases) {
    const Outcome run = Run(row.args);
    EXPECT_EQ(run.status, 0) << row.name << ": " << run.err;
    EXPECT_EQ(run.out, row.want) << row.name;
  }
  // Without a range, both passes give a line.
  EXPECT_EQ(Lines(Run({"stats", "--channel", "Batt Voltage"}).out).size(), 2u);
}

TEST_F(ArchiveCommandTest, ExitStatusAndMessageTellWhatWentWrong) {
  const std::string not_a_database = (folder_ / "random.sqlite").string();
  // 4096 bytes of one repeated character make a file that exists but is no database, so opening it
  // fails with "not a database" rather than "no archive".
  std::ofstream(not_a_database, std::ios::binary) << std::string(4096, '\x5A');
  struct Case {
    const char* name;
    std::vector<std::string> args;
    int want_status;
    std::string want_message;
  };
  // Usage errors give status 2, while an archive that cannot be opened or used gives 1. Run is
  // called without --archive here, so cases that need a database name one themselves.
  const Case cases[] = {
      {"no subcommand",
       {},
       2,
       "archive needs import, passes, export, stats, check, backup or forget"},
      {"unknown subcommand", {"frobnicate"}, 2, "unknown archive command 'frobnicate'"},
      {"unknown channel", {"stats", "--channel", "No Such"}, 2, "unknown channel 'No Such'"},
      {"a channel of words", {"stats", "--channel", "Antenna deploy"}, 2, "shows words"},
      {"stats without channel", {"stats"}, 2, "stats needs --channel NAME"},
      {"a bad time", {"passes", "--from", "2017-13-01"}, 2, "--from needs a UTC time"},
      {"a time with a zone",
       {"passes", "--to", "2017-05-07T08:00:00+02:00"},
       2,
       "--to needs a UTC time"},
      {"from after to",
       {"passes", "--from", "2018-01-01", "--to", "2017-01-01"},
       2,
       "--from is later than --to"},
      {"unknown format", {"export", "--format", "xml"}, 2, "--format needs csv, tsv"},
      {"a header where there are no columns",
       {"export", "--header"},
       2,
       "'export' takes no option '--header'"},
      {"an option of another subcommand",
       {"passes", "--channel", "x"},
       2,
       "'passes' takes no option '--channel'"},
      {"an option without its value", {"passes", "--from"}, 2, "--from needs a value"},
      {"a flag with a value", {"passes", "--missed=yes"}, 2, "--missed takes no value"},
      {"an elevation off the sky",
       {"passes", "--min-elevation", "91"},
       2,
       "--min-elevation needs degrees from 0 to 90, not '91'"},
      {"missed passes for stats",
       {"stats", "--channel", "Batt Voltage", "--missed"},
       2,
       "'stats' takes no option '--missed'"},
      {"import without logs", {"import"}, 2, "import needs a log file"},
      {"forget of nothing", {"forget"}, 2, "forget needs either --source LOG or --pass START"},
      {"forget of a source and a pass",
       {"forget", "--source", two_, "--pass", "2026-12-13"},
       2,
       "forget needs either --source LOG or --pass START"},
      {"forget of no time", {"forget", "--pass", "08:00"}, 2, "--pass needs a UTC time"},
      {"forget without an archive",
       {"forget", "--archive", (folder_ / "none.sqlite").string(), "--yes", "--source", two_},
       1,
       "there is no archive there yet"},
      {"a station that is no callsign",
       {"import", "--station", "DL1 ABC", two_},
       2,
       "--station: 'DL1 ABC' is no callsign: only letters, digits, '/' and '-'"},
      {"a station of no name", {"import", "--station=", two_}, 2, "a station needs its callsign"},
      {"a station for another subcommand",
       {"passes", "--station", "DL1ABC"},
       2,
       "'passes' takes no option '--station'"},
      {"no archive yet",
       {"passes", "--archive", (folder_ / "none.sqlite").string()},
       1,
       (folder_ / "none.sqlite").string() + " could not be opened as an archive: there is no "
                                            "archive there yet"},
      {"no database",
       {"import", "--archive", not_a_database, two_},
       1,
       not_a_database + " could not be opened as an archive: it is not a database"},
  };
  for (const Case& row : cases) {
    const Outcome run = Run(row.args, false);
    EXPECT_EQ(run.status, row.want_status) << row.name;
    // Every message carries the program's prefix, and nothing reaches standard output on a
    // failure.
    EXPECT_TRUE(run.err.starts_with("zarvo-decode: ")) << row.name << ": " << run.err;
    EXPECT_NE(run.err.find(row.want_message), std::string::npos) << row.name << ": " << run.err;
    EXPECT_EQ(run.out, "") << row.name;
  }
  // Neither forget nor passes created the missing archive they were pointed at.
  EXPECT_FALSE(fs::exists(folder_ / "none.sqlite"));
}

TEST_F(ArchiveCommandTest, CheckTellsDamageAndBackupCopiesTheArchive) {
  ImportBoth();
  const std::string copy = (folder_ / "copy.sqlite").string();
  Outcome run = Run({"backup", copy});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, copy + ": a copy of " + archive_ + "\n");
  // A backup onto the archive's own path is refused with status 1.
  run = Run({"backup", archive_});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "zarvo-decode: " + archive_ +
                         " could not be written: it is the archive itself; name another file\n");

  run = Run({"check"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, archive_ + ": no damage found\n");

  // DamageTable spoils the archive's frame table on disk, so check must report damage with status
  // 1 and advise a backup or sqlite3's .recover.
  testing::DamageTable(archive_, "frame");
  const std::string advice =
      "restore a backup (zarvo-decode archive backup makes one), or recover it with sqlite3's "
      ".recover\n";
  run = Run({"check"});
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(run.out.starts_with(archive_ + ": ")) << run.out;
  EXPECT_EQ(run.out.find("no damage"), std::string::npos) << run.out;
  EXPECT_TRUE(run.err.ends_with(advice)) << run.err;

  testing::KissLogBuilder().Pass(3, 50).WriteTo(folder_ / "more.kss");
  // Importing into the damaged archive fails too, with the same advice.
  run = Run({"import", (folder_ / "more.kss").string()});
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(run.err.ends_with(advice)) << run.err;

  // The copy made before is the way back.
  run = Run({"check", "--archive", copy}, false);
  // The backup taken before the damage still reports no damage.
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, copy + ": no damage found\n");
}

// The program itself, as a shell runs it: a redirection to a full disk or a
// closed standard output must fail it, whatever the subcommand printed.
TEST_F(ArchiveCommandTest, OutputThatCannotBeWrittenFailsTheCommand) {
  ImportBoth();
  const std::string errors = (folder_ / "errors.txt").string();
  // The stats channel is quoted for the shell, because its name holds a space and std::system
  // passes the line through a shell.
  const std::vector<std::vector<std::string>> commands = {
      {"import", two_},
      {"passes"},
      {"export"},
      {"export", "--format", "json"},
      {"stats", "--channel", "'Batt Voltage'"},
  };
  // "> /dev/full" makes every write fail with no space left, and ">&-" closes standard output.
  // Both must give status 1 and this one message on standard error.
  for (const std::string redirection : {"> /dev/full", ">&-"}) {
    for (const std::vector<std::string>& args : commands) {
      std::string command =
          std::string(ZARVO_DECODE) + " archive " + args[0] + " --archive " + archive_;
      for (std::size_t n = 1; n < args.size(); ++n) command += " " + args[n];
      const std::string name = command + " " + redirection;
      // Standard error goes to a file, so the message can be read back after the shell returns.
      const int status = std::system((name + " 2> " + errors).c_str());
      // WIFEXITED rules out a crash or signal, after which WEXITSTATUS would mean nothing.
      ASSERT_TRUE(WIFEXITED(status)) << name;
      EXPECT_EQ(WEXITSTATUS(status), 1) << name;
      std::ifstream told(errors);
      const std::string text((std::istreambuf_iterator<char>(told)), {});
      EXPECT_EQ(text, "zarvo-decode: cannot write standard output\n") << name;
    }
  }
}

TEST_F(ArchiveCommandTest, HelpNamesEverySubcommand) {
  // --help needs neither a subcommand nor an archive, and it succeeds.
  const Outcome run = Run({"--help"}, false);
  EXPECT_EQ(run.status, 0);
  for (const char* word : {"import", "passes", "export", "stats", "forget", "--archive",
                           "--channel", "--station", "--source", "--pass", "--yes"}) {
    EXPECT_NE(run.out.find(word), std::string::npos) << word;
  }
}

}  // namespace
}  // namespace zarvo::cli
