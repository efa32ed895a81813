/*
 * Tests RunDecodeCommand with string streams, covering several areas. These are the summary of a
 * load, and the report (--tlm) and CSV (--csv) files written beside the logs. Also covered are the
 * frame dump in each format, warnings about odd logs, usage errors with their exit statuses, and
 * the --check mode against battery limits. The fixture builds two KISS logs by hand in a temporary
 * folder of its own, with 600 telemetry frames each plus time stamps, and removes that folder
 * afterwards. Live modes are never run: a LiveRunner lambda records the arguments it is handed and
 * returns 42, so tests see what would be handed over.
 */
#include "cli/decode_command.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <vector>

#include "cli/decode_options.h"
#include "decoder/channel_table.h"
#include "support/kiss_log_builder.h"
#include "support/two_payloads.h"

namespace zarvo::cli {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// A KISS data frame: FEND (0xC0), a zero command byte, the text and a closing FEND. No byte is
// escaped, so the text must hold no 0xC0.
std::string Frame(const std::string& text) { return "\xC0\x00"s + text + "\xC0"; }

// A telemetry frame whose on-board clock reads 2017/05/07 08:47:<second>
// and whose first channel holds <second> too, to tell the frames apart.
std::string Telemetry(int second) {
  char head[16];  // payload bytes 1 to 7; 2 to 7 are second, minute, hour, day, month, year
  std::snprintf(head, sizeof head, "%02X%02X2F08070511", second, second);
  // 66 zero digits complete the hex payload and a carriage return ends it. The payload comes after
  // 16 'H' bytes in the frame.
  const std::string payload = std::string(head) + std::string(66, '0') + "\r";
  return Frame(std::string(16, 'H') + payload);
}

// A time stamp is written as a frame holding just the time text.
std::string Stamp(const std::string& text) { return Frame(text); }

std::string Contents(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), {}};
}

// Counts every place where line_end starts, searching again one byte further on, so each "\r\n"
// counts once; an empty text counts zero.
long CountOf(const std::string& text, std::string_view line_end) {
  long count = 0;
  for (auto at = text.find(line_end); at != std::string::npos; at = text.find(line_end, at + 1)) {
    ++count;
  }
  return count;
}

struct Outcome {
  int status;
  std::string out;
  std::string err;
};

class DecodeCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Given out of order: A.kss is read first, so b.kss names the outputs,
    // and b's first frame takes the stamp A ended with.
    std::string a = Stamp("2017-05-07 08:47:00");
    // A holds 600 frames between stamps at 08:47:00 and 08:58:00. With b's 600 frames, its
    // 09:10:00 stamp and one last frame, that makes 1201 frames and 3 stamps in all.
    for (int i = 0; i < 600; ++i) a += Telemetry(i % 60);
    a += Stamp("2017-05-07 08:58:00");
    std::string b;
    for (int i = 0; i < 600; ++i) b += Telemetry(i % 60);
    b += Stamp("2017-05-07 09:10:00") + Telemetry(59);
    a_ = Write("A.kss", a);
    b_ = Write("b.kss", b);
  }
  // Each test's folder is removed as a whole, files the test wrote included.
  void TearDown() override { fs::remove_all(dir_); }

  std::string Write(const std::string& name, const std::string& bytes) const {
    std::ofstream(dir_ / name, std::ios::binary) << bytes;
    return (dir_ / name).string();
  }

  // The decimal separator goes on to the report and CSV; ',' by default, so tests see values such
  // as 39,00.
  Outcome Decode(const std::vector<std::string>& args, std::string_view decimal_separator = ",") {
    std::ostringstream out;
    std::ostringstream err;
    const int status = RunDecodeCommand(args, out, err, decimal_separator, run_live_);
    return {status, out.str(), err.str()};
  }

  // Stands in for the live program: the arguments it was handed.
  std::vector<std::string> live_args_;
  // 42 lets a test tell that the live program's status was passed back unchanged.
  const LiveRunner run_live_ = [this](std::span<const std::string> args) {
    live_args_.assign(args.begin(), args.end());
    return 42;
  };

  // The folder name holds the process id and the test's name, so concurrent test processes and
  // separate tests never share files. It is made when the fixture is built, before SetUp writes
  // into it.
  const fs::path dir_ = [] {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    auto dir = fs::temp_directory_path() /
               ("zarvo-decode-" + std::to_string(::getpid()) + "-" + test->name());
    fs::create_directories(dir);
    return dir;
  }();
  std::string a_;
  std::string b_;
};

TEST_F(DecodeCommandTest, SummarisesTheLoad) {
  const Outcome run = Decode({b_, a_});
  EXPECT_EQ(run.status, kExitSuccess) << run.err;
  // 1201 frames are read but the table keeps 1000, so 201 are reported as not kept; A gives two of
  // the three stamps and b one.
  EXPECT_EQ(run.out,
            "files read: 2\n"
            "telemetry frames: 1201\n"
            "time stamps: 3\n"
            "frames not kept: 201 (beyond 1000)\n");
  // As the window's status line tells it.
  EXPECT_EQ(run.err, "zarvo-decode: " + b_ + " (201 telemetry frames beyond 1000 not kept)\n");
}

// The table keeps 1000 frames, but a dump prints every one: none goes untold.
TEST_F(DecodeCommandTest, ADumpTellsNoFrameAsNotKept) {
  // --dump prints all 1201 frames, one line each, with no warning.
  const Outcome run = Decode({"--dump", b_, a_});
  EXPECT_EQ(run.status, kExitSuccess) << run.err;
  EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 1201);
  EXPECT_EQ(run.err, "");
}

TEST_F(DecodeCommandTest, WritesReportAndCsvBesideTheLastFile) {
  // --frame 1000 picks the frame whose values the report shows in full.
  const Outcome run = Decode({b_, a_, "--tlm", "--csv", "--frame", "1000"});
  ASSERT_EQ(run.status, kExitSuccess) << run.err;
  const fs::path tlm = dir_ / "b.tlm";
  const fs::path csv = dir_ / "b.csv";
  EXPECT_NE(run.out.find(tlm.string() + " has been written\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find(csv.string() + " has been written\n"), std::string::npos) << run.out;

  const std::string report = Contents(tlm);
  EXPECT_EQ(CountOf(report, "\r\n"), 3 + 1000 + 1 + 17);
  // b's first frame carries 08:58:00, the stamp A ended with, because b has no stamp before its
  // frames.
  EXPECT_NE(report.find("\r\n2017-05-07 08:58:00 | 00002F"), std::string::npos);  // b's first
  // Frame 1000 is b's 400th, the 39th second; the separator is the one handed in.
  EXPECT_NE(report.find("\r\nStatus Power MCU                39,00     "), std::string::npos);

  const std::string table = Contents(csv);
  // A header line plus one line per kept frame, with ';' between fields here.
  EXPECT_EQ(CountOf(table, "\r\n"), 1 + 1000);
  EXPECT_TRUE(table.starts_with("Status Power MCU;Batt Temp 1;"));
  // Each CSV line ends with its frame's stamp, and the last kept frame still falls under 08:58:00.
  EXPECT_TRUE(table.ends_with(";2017-05-07 08:58:00\r\n"));
}

TEST_F(DecodeCommandTest, ReportOfALogNamedLikeItIsWrittenUnderAnotherName) {
  // The log is named pass.tlm, so a report of that name would replace it; the report becomes
  // pass-report.tlm and the log keeps its bytes.
  const std::string log = Write("pass.tlm", Contents(a_));
  const Outcome run = Decode({log, "--tlm"});
  ASSERT_EQ(run.status, kExitSuccess) << run.err;
  EXPECT_NE(run.out.find((dir_ / "pass-report.tlm").string() +
                         " has been written (renamed to keep the loaded logs)"),
            std::string::npos)
      << run.out;
  EXPECT_EQ(Contents(log), Contents(a_));
}

TEST_F(DecodeCommandTest, NoOutputReplacesAnyLogOfTheLoad) {
  // X.tlm and X.csv sort before X.z.kss, which is read last and names the outputs.
  const std::string report_log = Write("X.tlm", Contents(a_));
  const std::string csv_log = Write("X.csv", Contents(a_));
  const std::string last = Write("X.z.kss", Contents(b_));
  const Outcome run = Decode({last, report_log, csv_log, "--tlm", "--csv"});
  ASSERT_EQ(run.status, kExitSuccess) << run.err;
  // No output replaced a loaded log: X.tlm and X.csv keep their contents, and the outputs take the
  // -report and -export names.
  EXPECT_EQ(Contents(report_log), Contents(a_));
  EXPECT_EQ(Contents(csv_log), Contents(a_));
  EXPECT_TRUE(fs::exists(dir_ / "X-report.tlm"));
  EXPECT_TRUE(fs::exists(dir_ / "X-export.csv"));
}

// The fixture's report and CSV file, written out by hand, byte for byte.
TEST_F(DecodeCommandTest, WritesTheGoldenReportAndCsv) {
  const fs::path data = fs::path(ZARVO_SOURCE_DIR) / "tests" / "data";
  // The stored log must equal what TwoFramesLog builds, which ties the golden files to the
  // builder.
  ASSERT_EQ(Contents(data / "two-frames.kss"), zarvo::testing::TwoFramesLog())
      << "tests/data/two-frames.kss is no longer what the builder makes";
  const std::string log = Write("two-frames.kss", Contents(data / "two-frames.kss"));
  // '.' as the separator, which is what the golden files hold.
  const Outcome run = Decode({log, "--tlm", "--csv"}, ".");
  ASSERT_EQ(run.status, kExitSuccess) << run.err;
  EXPECT_EQ(Contents(dir_ / "two-frames.tlm"), Contents(data / "two-frames.tlm"));
  EXPECT_EQ(Contents(dir_ / "two-frames.csv"), Contents(data / "two-frames.csv"));
}

TEST_F(DecodeCommandTest, DumpsEveryFrameWithoutTheLimit) {
  const Outcome run = Decode({b_, a_, "--dump"});
  ASSERT_EQ(run.status, kExitSuccess) << run.err;
  EXPECT_EQ(CountOf(run.out, "\n"), 1201);
  const std::string first_line = run.out.substr(0, run.out.find('\n'));
  // Frame 1 shows its stamp, its on-board clock and a first channel value of 0.00, the second at
  // which it was sent.
  EXPECT_TRUE(first_line.starts_with("1\t2017-05-07 08:47:00\t2017/05/07 08:47:00\t0.00\t"))
      << first_line;
  // Frame number, stamp and clock take three fields before one field per channel, so a line has 2
  // + kChannelCount tabs.
  EXPECT_EQ(CountOf(first_line, "\t"), 2 + kChannelCount);
  // The last frame, 1201, is under b's final stamp and shows its clock's second 59.
  EXPECT_NE(run.out.find("\n1201\t2017-05-07 09:10:00\t2017/05/07 08:47:59\t"), std::string::npos);

  // Frame 1 shows the values the CSV file holds for it.
  ASSERT_EQ(Decode({a_, "--csv"}).status, kExitSuccess);
  std::string csv = Contents(dir_ / "A.csv");
  // Drops the header line and keeps only frame 1's line.
  csv = csv.substr(csv.find("\r\n") + 2);
  csv = csv.substr(0, csv.find("\r\n"));
  // Comma decimals become points and ';' becomes a tab, so the CSV line reads like the dump's
  // values. The CSV's stamp at the end is why the stamp is added to the dump side.
  std::ranges::replace(csv, ',', '.');
  std::ranges::replace(csv, ';', '\t');
  std::size_t values_start = 0;  // after the frame number, the stamp and the clock
  // After three tabs, values_start points at the first channel value.
  for (int field = 0; field < 3; ++field) values_start = first_line.find('\t', values_start) + 1;
  EXPECT_EQ(first_line.substr(values_start) + "\t2017-05-07 08:47:00", csv);
}

TEST_F(DecodeCommandTest, DumpsInEachFormat) {
  // A tab, quotes, a backslash and a Latin-1 byte in the stamp, to be escaped.
  const std::string log =
      Write("odd.kss", Stamp("2026-12-13 03:04:05\t\"q\"\\\xE9") + Telemetry(7));
  struct Case {
    std::string format;
    std::string head;  // the line up to the first channels
    std::string tail;  // the line from its last channels on
  };
  const Case cases[] = {
      {"tsv", "1\t2026-12-13 03:04:05 \"q\"\\\xE9\t2017/05/07 08:47:07\t7.00\t",
       "\t0\tWAKE\t0\t0\n"},
      {"json",
       "{\"frame\":1,\"stamp\":\"2026-12-13 03:04:05\\u0009\\\"q\\\"\\\\\xC3\xA9\","
       "\"obc_time\":\"2017/05/07 08:47:07\",\"channels\":{\"Status Power MCU\":7.00,",
       "\"Antenna deploy\":\"ERR\",\"COMM System\":\"COM B\",\"Status Main MCU\":\"WAKE\","},
      {"influx",
       "zarvo_telemetry frame=1i,stamp=\"2026-12-13 03:04:05\t\\\"q\\\"\\\\\xC3\xA9\","
       "obc_time=\"2017/05/07 08:47:07\",Status\\ Power\\ MCU=7.00,",
       ",Cmd\\ RX\\ COMM\\ B=0,latest\\ Cmd\\ S/N=0 1797131045000000000\n"},
  };
  for (const Case& row : cases) {
    const Outcome run = Decode({log, "--dump", "--format", row.format});
    ASSERT_EQ(run.status, kExitSuccess) << row.format << ": " << run.err;
    // One frame gives one line in every format.
    EXPECT_EQ(CountOf(run.out, "\n"), 1) << row.format;
    EXPECT_TRUE(run.out.starts_with(row.head)) << row.format << ": " << run.out;
    EXPECT_NE(run.out.find(row.tail), std::string::npos) << row.format << ": " << run.out;
  }
}

TEST_F(DecodeCommandTest, StandardOutputThatCannotBeWrittenFails) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{a_}, std::vector<std::string>{a_, "--dump"}}) {
    std::ostringstream out;
    // With badbit set every write fails, so the command must notice after it has written the
    // summary or the dump.
    out.setstate(std::ios::badbit);  // as a stream on a full disk ends up
    std::ostringstream err;
    // kExitFileFailed comes with a single message for both the summary and the dump.
    EXPECT_EQ(RunDecodeCommand(args, out, err, ".", run_live_), kExitFileFailed) << args.back();
    EXPECT_EQ(err.str(), "zarvo-decode: cannot write standard output\n") << args.back();
  }
}

TEST_F(DecodeCommandTest, ExitStatusTellsWhatWentWrong) {
  const std::string missing = (dir_ / "missing.kss").string();
  // A folder named b.csv sits where b's CSV would go, so writing the CSV fails with "Is a
  // directory".
  fs::create_directory(dir_ / "b.csv");  // the CSV file cannot replace a folder
  struct Case {
    std::string name;
    std::vector<std::string> args;
    int want;
    std::string want_err;  // a part of the message
  };
  // Usage errors give kExitUsage and file errors kExitFileFailed; want_err only needs to be found
  // somewhere in standard error.
  const Case cases[] = {
      {"help", {"--help"}, kExitSuccess, ""},
      {"version", {"--version"}, kExitSuccess, ""},
      {"missing file ends the batch",
       {a_, missing, "--tlm"},
       kExitFileFailed,
       missing + " could not be read: No such file or directory"},
      {"output cannot be written",
       {b_, "--csv"},
       kExitFileFailed,
       "b.csv could not be written: Is a directory"},
      {"unknown option", {a_, "--bogus"}, kExitUsage, "unknown option '--bogus'"},
      {"no files", {"--tlm"}, kExitUsage, "no log file"},
      {"frame not a number", {a_, "--tlm", "--frame", "x"}, kExitUsage, "'x'"},
      {"frame beyond the count", {a_, "--tlm", "--frame=601"}, kExitUsage, "1 to 600"},
      {"frame without report", {a_, "--frame", "1"}, kExitUsage, "--frame goes with --tlm"},
      {"dump with report", {a_, "--dump", "--tlm"}, kExitUsage, "--dump"},
      {"unknown format", {a_, "--dump", "--format", "xml"}, kExitUsage, "tsv, json or influx"},
      {"format without dump", {a_, "--format=json"}, kExitUsage, "--format goes with"},
      {"files and a TNC", {a_, "--listen", "127.0.0.1:8001"}, kExitUsage, "only one of them"},
      {"listen without address", {"--listen"}, kExitUsage, "--listen needs HOST:PORT"},
      {"listen with a report", {"--listen=h:1", "--tlm"}, kExitUsage, "go with files"},
      {"record without listening", {a_, "--record", "x.kss"}, kExitUsage, "--record goes with"},
      {"record while following", {"--follow", a_, "--record=x.kss"}, kExitUsage, "--record"},
      {"a log per day while following",
       {"--follow", a_, "--record-dir=logs"},
       kExitUsage,
       "--record-dir goes with --listen"},
      {"a log and a log per day",
       {"--listen=h:1", "--record=x.kss", "--record-dir", "logs"},
       kExitUsage,
       "give one"},
      {"alerts of files", {a_, "--alerts"}, kExitUsage, "--alerts goes with --listen"},
      {"listen to no address", {"--listen", "nowhere"}, kExitUsage, "HOST:PORT, not 'nowhere'"},
      {"serial speed no number", {"--listen-serial", "/dev/ttyS0:x"}, kExitUsage, "DEVICE:SPEED"},
      {"archive frames of files", {a_, "--archive-frames"}, kExitUsage, "archive import"},
      {"archive without archiving",
       {"--follow", a_, "--archive", "x"},
       kExitUsage,
       "--archive goes with --archive-frames"},
  };
  for (const Case& row : cases) {
    const Outcome run = Decode(row.args);
    EXPECT_EQ(run.status, row.want) << row.name << ": " << run.err;
    EXPECT_NE(run.err.find(row.want_err), std::string::npos) << row.name << ": " << run.err;
    if (row.want == kExitSuccess) {
      EXPECT_EQ(run.err, "") << row.name;
    }
  }
  // The missing file is read after A, and no report named after it is written once the read fails.
  EXPECT_FALSE(fs::exists(dir_ / "missing.tlm")) << "nothing is written after a failed read";
  EXPECT_EQ(Decode({"--version"}).out, "zarvo-decode 0.6.0\n");
  // live_args_ is still empty, so no case reached the runner.
  EXPECT_TRUE(live_args_.empty()) << "no usage error reaches the live program";
}

// "archive" is a subcommand only as the first word; a log of that name is
// read as ./archive.
TEST_F(DecodeCommandTest, ArchiveIsASubcommandOnlyAsTheFirstWord) {
  const Outcome help = Decode({"archive", "--help"});
  EXPECT_EQ(help.status, kExitSuccess);
  EXPECT_TRUE(help.out.starts_with("Usage: zarvo-decode archive import")) << help.out;

  fs::copy_file(a_, dir_ / "archive");
  const fs::path here = fs::current_path();
  // The working directory is process-wide, so it is put back before the checks.
  fs::current_path(dir_);
  // "./archive" is a path, not the first-word subcommand, so it is read as a log.
  const Outcome log = Decode({"./archive"});
  // "archive" after a log is a file name, read from the current directory.
  const Outcome second = Decode({a_, "archive"});
  fs::current_path(here);
  EXPECT_EQ(log.status, kExitSuccess) << log.err;
  EXPECT_TRUE(log.out.starts_with("files read: 1\ntelemetry frames: 600\n")) << log.out;
  EXPECT_EQ(second.status, kExitSuccess) << second.err;
  EXPECT_TRUE(second.out.starts_with("files read: 2\n")) << second.out;
}

// The live modes run in the live program, on the very same arguments, and
// its exit status is the command's.
TEST_F(DecodeCommandTest, HandsTheLiveModesOverWithTheirArguments) {
  // Each live mode's arguments, including a leading "station" word, reach the runner unchanged,
  // and its 42 becomes the command's status.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--listen", "[::1]:8001", "--record=x.kss", "--format", "json"},
        std::vector<std::string>{"--follow", a_, "--alerts", "--config", "s.ini"},
        std::vector<std::string>{"--listen=h:1", "--record-dir", "logs", "--alerts"},
        std::vector<std::string>{"station", "--config", "s.ini"}}) {
    EXPECT_EQ(Decode(args).status, 42);
    EXPECT_EQ(live_args_, args);
  }
}

TEST_F(DecodeCommandTest, WithoutFramesTheReportTableIsBlank) {
  const std::string log = Write("empty.kss", Stamp("2017-05-07 08:47:00"));
  // A log holding only a stamp has no telemetry frames, yet --frame 3 is accepted and the report
  // is written.
  const Outcome run = Decode({log, "--tlm", "--frame", "3"});
  ASSERT_EQ(run.status, kExitSuccess) << run.err;
  const std::string report = Contents(dir_ / "empty.tlm");
  EXPECT_EQ(CountOf(report, "\r\n"), 2 + 2 + 17);
  // The channel lines follow the empty table rows and hold no value after their names.
  EXPECT_NE(report.find("\r\n\r\n\r\nStatus Power MCU                          "),
            std::string::npos);
}

TEST_F(DecodeCommandTest, WarnsOfALogOfAnotherSatellite) {
  // Frames long enough for telemetry whose payload is binary, not hex text.
  std::string frames = Stamp("2017-05-07 08:47:00");
  // 16 header bytes and then 90 bytes of 0x01: long enough for telemetry, but with no hex digits.
  for (int i = 0; i < 2; ++i) frames += Frame(std::string(16, '\x86') + std::string(90, '\x01'));
  const std::string other = Write("other.kss", frames);
  const Outcome run = Decode({a_, other});
  EXPECT_EQ(run.status, kExitSuccess);
  // The warning leaves the status at success.
  EXPECT_EQ(run.err, "zarvo-decode: " + other +
                         ": 2 of 2 telemetry frames hold no hex payload, so their values mean "
                         "nothing (a log of another satellite?)\n");
}

TEST_F(DecodeCommandTest, WarnsOfALogCutShort) {
  const std::string whole = Contents(a_);
  // Cutting the last 10 bytes removes the end of the final stamp frame, closing FEND included, so
  // the log ends inside it.
  const std::string cut = Write("cut.kss", whole.substr(0, whole.size() - 10));
  const Outcome run = Decode({cut});
  EXPECT_EQ(run.status, kExitSuccess);
  EXPECT_EQ(run.err, "zarvo-decode: " + cut + ": the log ends inside a frame (cut short?)\n");
}

// --check against limits on the battery voltage: byte 138 shows 5.97 V,
// below red_low; 150 shows 6.49, below yellow_low; 160 shows 6.92.
class CheckCommandTest : public DecodeCommandTest {
 protected:
  void SetUp() override {
    DecodeCommandTest::SetUp();
    // Never the user's own limits file.
    const char* before = std::getenv("XDG_CONFIG_HOME");
    // The user's XDG_CONFIG_HOME, set or unset, is kept so that TearDown can put it back.
    config_before_ = before != nullptr ? std::optional<std::string>(before) : std::nullopt;
    ::setenv("XDG_CONFIG_HOME", (dir_ / "config").c_str(), 1);
    // red_low 6.0 and yellow_low 6.6 with persistence 2: a value is printed only once it has been
    // out of limits for two frames in a row.
    limits_ =
        Write("limits.ini", "[Batt Voltage]\nred_low = 6.0\nyellow_low = 6.6\npersistence = 2\n");
    // Battery values 6.92, 5.97, 5.97, 6.49 and 6.49 are out of limits from frame 2 on, so frames
    // 3 to 5 are printed. Frame 4 is printed at once as yellow, because the value has been out,
    // red or yellow, since frame 2.
    out_ = Log("out.kss", {160, 138, 138, 150, 150});
    // Only the last frame is out, and only once, so nothing is printed and the status is 0.
    within_ = Log("within.kss", {160, 161, 138});
  }
  void TearDown() override {
    if (config_before_) {
      ::setenv("XDG_CONFIG_HOME", config_before_->c_str(), 1);
    } else {
      ::unsetenv("XDG_CONFIG_HOME");
    }
    DecodeCommandTest::TearDown();
  }

  // A frame a second from 08:00:00 per battery byte.
  std::string Log(const std::string& name, const std::vector<int>& batteries) {
    zarvo::testing::KissLogBuilder log;
    for (std::size_t i = 0; i < batteries.size(); ++i) {
      std::array<int, kPayloadByteCount> bytes{};
      // payload_byte counts from 1, hence the -1 for the array index; channel 3 is the battery
      // voltage that the limits name.
      bytes[kChannels[3].payload_byte - 1] = batteries[i];
      // The seconds are written as one digit, which holds for up to ten frames.
      log.Stamp("2017-05-07 08:00:0" + std::to_string(i)).Telemetry(bytes);
    }
    return Write(name, log.bytes());
  }

  std::optional<std::string> config_before_;
  std::string limits_;
  std::string out_;
  std::string within_;
};

TEST_F(CheckCommandTest, PrintsEachValueOutOfLimitsAfterPersistence) {
  const Outcome tsv = Decode({"--check", "--limits", limits_, out_});
  // Status 3 means values were out of limits; each line gives frame, stamp, channel, value, state
  // and the limit crossed.
  EXPECT_EQ(tsv.status, 3) << tsv.err;
  EXPECT_EQ(tsv.out,
            "3\t2017-05-07 08:00:02\tBatt Voltage\t5.97\tred\tred_low 6.00\n"
            "4\t2017-05-07 08:00:03\tBatt Voltage\t6.49\tyellow\tyellow_low 6.60\n"
            "5\t2017-05-07 08:00:04\tBatt Voltage\t6.49\tyellow\tyellow_low 6.60\n");
  EXPECT_EQ(tsv.err, "");

  const Outcome json = Decode({"--check", "--limits=" + limits_, "--format", "json", out_});
  EXPECT_EQ(json.status, 3) << json.err;
  EXPECT_EQ(json.out.substr(0, json.out.find('\n') + 1),
            "{\"frame\":3,\"stamp\":\"2017-05-07 08:00:02\",\"channel\":\"Batt Voltage\","
            "\"value\":5.97,\"state\":\"red\",\"limit\":\"red_low 6.00\"}\n");
  EXPECT_EQ(CountOf(json.out, "\n"), 3);
}

TEST_F(CheckCommandTest, ExitStatusTellsWhatTheCheckFound) {
  const std::string refused = Write("refused.ini", "[Batt Voltage]\nred_low = 6,0\n");
  const std::string missing_log = (dir_ / "missing.kss").string();
  const std::string missing_limits = (dir_ / "none.ini").string();
  const std::string default_limits = (dir_ / "config" / "zarvo" / "limits.ini").string();
  struct Case {
    std::string name;
    std::vector<std::string> args;
    bool default_file;  // the default limits file exists
    int want;
    std::string want_err;  // a part of the message
  };
  // 0 means within limits and 3 out of limits. 1 means a log could not be read, and it wins over
  // 3. 2 covers limits that cannot be used and usage errors.
  const Case cases[] = {
      {"within limits", {"--check", "--limits", limits_, within_}, false, 0, ""},
      {"out of limits", {"--check", "--limits", limits_, out_}, false, 3, ""},
      {"a log not read outweighs values out of limits",
       {"--check", "--limits", limits_, out_, missing_log},
       false,
       1,
       missing_log + " could not be read"},
      {"the default limits file", {"--check", out_}, true, 3, ""},
      {"no default limits file",
       {"--check", out_},
       false,
       2,
       "--check has no limits to check against: " + default_limits + " does not exist"},
      {"a limits file named that is missing",
       {"--check", "--limits", missing_limits, out_},
       true,
       2,
       missing_limits + " could not be read: No such file or directory"},
      {"a refused limits file",
       {"--check", "--limits", refused, out_},
       false,
       2,
       refused + " line 2: red_low \"6,0\" is not a number"},
      {"check and dump", {"--check", "--dump", out_}, true, 2, "does not go with --dump"},
      {"check and a live mode", {"--check", "--follow", out_}, true, 2, "--check reads log files"},
      {"check in influx", {"--check", "--format", "influx", out_}, true, 2, "tsv or json"},
      {"limits without check", {"--limits", limits_, out_}, true, 2, "--limits goes with"},
      {"limits without a file", {"--check", out_, "--limits"}, true, 2, "needs a limits file"},
  };
  for (const Case& row : cases) {
    // Each case starts without a config folder and gets the default limits file only when
    // default_file is set.
    fs::remove_all(dir_ / "config");
    if (row.default_file) {
      fs::create_directories(dir_ / "config" / "zarvo");
      fs::copy_file(limits_, default_limits);
    }
    const Outcome run = Decode(row.args);
    EXPECT_EQ(run.status, row.want) << row.name << ": " << run.err;
    EXPECT_NE(run.err.find(row.want_err), std::string::npos) << row.name << ": " << run.err;
    // Statuses 3 and 1 may come with printed values, while every other case prints nothing.
    if (row.want != 3 && row.want != 1) {
      EXPECT_EQ(run.out, "") << row.name;
    }
  }
  EXPECT_TRUE(live_args_.empty());
}

TEST(DecodeCommand, ReadsTheExampleLog) {
  const fs::path example = fs::path(ZARVO_SOURCE_DIR) / "examples" / "sample-pass.kss";
  // The test is skipped rather than failed when the example log is absent.
  if (!fs::exists(example)) GTEST_SKIP() << example << " is not there";
  // The copy in a temporary folder makes the CSV get written there, not beside the example.
  const fs::path copy = fs::temp_directory_path() / ("zarvo-example-" + std::to_string(::getpid()));
  fs::create_directories(copy);
  fs::copy_file(example, copy / "sample-pass.kss");

  std::ostringstream out;
  std::ostringstream err;
  const std::vector<std::string> args{(copy / "sample-pass.kss").string(), "--csv"};
  // An empty LiveRunner is passed, since no live mode is asked for.
  const int status = RunDecodeCommand(args, out, err, ".", {});
  const std::string csv = Contents(copy / "sample-pass.csv");
  // The copy is removed before the assertions, so a failure leaves nothing behind.
  fs::remove_all(copy);

  ASSERT_EQ(status, kExitSuccess) << err.str();
  EXPECT_TRUE(out.str().starts_with("files read: 1\ntelemetry frames: ")) << out.str();
  // More than one line means the header and at least one frame.
  EXPECT_GT(CountOf(csv, "\r\n"), 1) << "the example holds telemetry";
}

}  // namespace
}  // namespace zarvo::cli
