/*
 * Exercises the orbit commands of zarvo-decode (elements, passes, track, update) and the --orbit
 * option of --dump, all called in-process through RunDecodeCommand with captured output and error
 * streams. Each test gets a fresh temporary folder holding an SQLite archive and a station
 * settings file, and the fixture adds them to the arguments. Expected results are computed from
 * the same orbit library (FindPasses, SatelliteTracker) and set beside the command's text output.
 * Frame logs are imported through the archive import command before the pass and archive commands
 * are checked against them.
 */
#include "cli/orbit_command.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <sstream>
#include <vector>

#include "archive/orbit_store.h"
#include "cli/decode_command.h"
#include "orbit/passes.h"
#include "orbit/satellite_state.h"
#include "orbit/tle.h"
#include "support/kiss_log_builder.h"

namespace zarvo::cli {
namespace {

namespace fs = std::filesystem;
using testing::KissLogBuilder;
using testing::TempFolder;
using namespace std::chrono_literals;

// Paths are built at compile time from ZARVO_SOURCE_DIR, so the tests read the example files from
// the source tree.
const std::string kExampleElements = ZARVO_SOURCE_DIR "/examples/sample-elements.tle";
const std::string kExamplePass = ZARVO_SOURCE_DIR "/examples/sample-pass.kss";
// The README's example station, as the example elements were made for it.
constexpr GroundStation kStation{49.73145, 8.95564, 0};
// Holds the same coordinates as kStation, so the command and the library-side expectations use one
// station; SetUp writes it before each test.
constexpr std::string_view kStationIni = "[station]\nlatitude = 49.73145\nlongitude = 8.95564\n";

// What one command run gives back: its exit status and the whole text written to the output and
// error streams.
struct Outcome {
  int status;
  std::string out;
  std::string err;
};

// Splits on '\n'; a final newline yields no empty last entry, so the count equals the number of
// printed lines.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Splits on every tab and keeps empty fields: "a\t\tb" gives {"a", "", "b"}, and a trailing tab
// gives a trailing empty field, which the archive passes lines rely on.
std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  for (std::size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1) {
    fields.push_back(line.substr(start, tab - start));
  }
  fields.push_back(line.substr(start));
  return fields;
}

std::string FileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Element line checksum: the first 68 columns are kept, each digit counts its value and each '-'
// counts 1, and the sum modulo 10 becomes column 69; for "1 -2" the sum is 1 + 1 + 2 = 4.
std::string WithChecksum(std::string line) {
  line.resize(68);
  int sum = 0;
  for (const char c : line) sum += c >= '0' && c <= '9' ? c - '0' : c == '-' ? 1 : 0;
  return line + std::to_string(sum % 10);
}

// The example set's lines with another epoch (columns 19-32, "YYDDD.DDDDDDDD") and
// catalogue number, checksums made anew.
std::string ElementText(const std::string& day, const std::string& number = "99913") {
  const std::vector<std::string> lines = Lines(FileText(kExampleElements));
  std::string line1 = lines.at(1);
  std::string line2 = lines.at(2);
  // Offsets are zero-based, so 18 is column 19; the catalogue number at columns 3-7 sits on both
  // lines and must match on both.
  line1.replace(18, 14, day);
  line1.replace(2, 5, number);
  line2.replace(2, 5, number);
  return "ZARVO\n" + WithChecksum(line1) + "\n" + WithChecksum(line2) + "\n";
}

// The first element set of the example file, parsed by the library, for computing expected values.
ElementSet ExampleSet() {
  const ElementSetsRead read = ReadElementFile(kExampleElements);
  EXPECT_FALSE(read.error) << *read.error;
  return read.sets.at(0);
}

// Each test has its own temporary folder, archive and settings file, so no state is shared between
// tests.
class OrbitCommandTest : public ::testing::Test {
 protected:
  // Later tests rewrite this file with std::ios::trunc when they need other settings.
  void SetUp() override { std::ofstream(config_) << kStationIni; }

  // zarvo-decode with `args`, the archive and settings of the test added
  // after the first word (or the second, after "orbit").
  Outcome Run(std::vector<std::string> args, bool with_files = true) {
    if (with_files) {
      // With "orbit passes" at is 2, giving {"orbit", "passes", "--config", C, "--archive", A};
      // for {"--dump", "--orbit", P} at is 0 and the options go in front: {"--config", C,
      // "--archive", A, "--dump", "--orbit", P}.
      const std::size_t at = args.front() == "orbit" ? 2 : 0;
      args.insert(args.begin() + static_cast<std::ptrdiff_t>(at), {"--archive", archive_});
      // "orbit elements" gets only --archive, so storing element sets needs no settings file.
      if (args.front() != "orbit" || args[1] != "elements") {
        args.insert(args.begin() + static_cast<std::ptrdiff_t>(at), {"--config", config_});
      }
    }
    std::ostringstream out;
    std::ostringstream err;
    // The callback stands in for the live program: it records the arguments it is handed and
    // returns 42, which the update test looks for as the exit status.
    const int status = RunDecodeCommand(args, out, err, ".", [this](auto live_args) {
      live_args_.assign(live_args.begin(), live_args.end());
      return 42;
    });
    return {status, out.str(), err.str()};
  }

  // Writes in binary so the text reaches the file byte for byte, and returns the full path for use
  // as a command argument.
  std::string Write(const std::string& name, const std::string& text) const {
    std::ofstream(folder_ / name, std::ios::binary) << text;
    return (folder_ / name).string();
  }

  void AddExampleElements() {
    const Outcome run = Run({"orbit", "elements", kExampleElements});
    ASSERT_EQ(run.status, kExitSuccess) << run.err;
  }

  // Frames a second outside and on each edge of the window a pass's
  // receptions are counted in (two minutes before AOS to two after LOS),
  // and one at its TCA, imported.
  void ImportEdgesOf(const SatellitePass& pass) const {
    using namespace std::chrono_literals;
    KissLogBuilder log;
    // Frame i gets the value i at byte 9, 1 to 5, so no two of the five frames carry the same
    // payload.
    int byte = 0;
    for (const UtcSeconds stamp :
         {pass.aos - 2min - 1s, pass.aos - 2min, pass.tca, pass.los + 2min, pass.los + 2min + 1s}) {
      std::array<int, kPayloadByteCount> bytes{};
      bytes[9] = ++byte;
      log.Stamp(UtcStampText(stamp)).Telemetry(bytes);
    }
    log.WriteTo(folder_ / "edges.kss");
    Import((folder_ / "edges.kss").string());
  }

  // Imports with an empty live callback; the import must succeed or the calling test stops.
  void Import(const std::string& log) const {
    std::ostringstream ignored;
    const std::vector<std::string> args = {"archive", "import", "--archive", archive_, log};
    ASSERT_EQ(RunDecodeCommand(args, ignored, ignored, ".", {}), kExitSuccess);
  }

  // Reads the archive directly, not through a command, to see what was stored; an archive that
  // does not open fails the test and yields an empty list.
  std::vector<StoredElementSet> Kept() const {
    ArchiveOpening opening = Archive::Open(archive_, ArchiveAccess::kRead);
    EXPECT_FALSE(opening.error);
    if (opening.error) return {};
    return OrbitStore(*opening.archive).ElementSets().value;
  }

  // Declared before archive_ and config_, whose initialisers use it; members are initialised in
  // declaration order.
  TempFolder folder_;
  const std::string archive_ = (folder_ / "archive.sqlite").string();
  const std::string config_ = (folder_ / "station.ini").string();
  std::vector<std::string> live_args_;
};

// The same epoch and catalogue number count as one set however many files bring it.
TEST_F(OrbitCommandTest, ElementsKeepsEachSetOnceWhateverFileItComesIn) {
  const std::string two =
      Write("two.tle", ElementText("17120.50000000") + ElementText("17127.25000000"));
  const Outcome first = Run({"orbit", "elements", two});
  EXPECT_EQ(first.status, kExitSuccess) << first.err;
  EXPECT_EQ(first.out, two + ": 2 element sets read, 2 new, of satellite 99913\n");

  // The example file holds the second set again, and another satellite's
  // follows it: only that one is new.
  const std::string again =
      Write("again.tle", FileText(kExampleElements) + ElementText("17127.25000000", "43017"));
  const Outcome second = Run({"orbit", "elements", again});
  EXPECT_EQ(second.status, kExitSuccess) << second.err;
  EXPECT_EQ(second.out, again + ": 2 element sets read, 1 new, of satellites 43017 and 99913\n");

  // Three sets in all: two epochs of 99913 and one of 43017, listed in epoch order.
  const std::vector<StoredElementSet> kept = Kept();
  ASSERT_EQ(kept.size(), 3u);
  EXPECT_EQ(kept[0].line1.substr(18, 14), "17120.50000000");  // epoch order
  EXPECT_EQ(kept[0].name, "ZARVO");
  // Epoch 17120.50000000 is year 2017, day 120.5; day 120 is April 30 (31 + 28 + 31 + 30), and .5
  // adds 12 hours; epoch_us holds microseconds since the Unix epoch.
  EXPECT_EQ(kept[0].epoch_us, std::chrono::sys_seconds{std::chrono::sys_days{2017y / 4 / 30} + 12h}
                                      .time_since_epoch()
                                      .count() *
                                  1'000'000);
}

// Of three files, one with a bad checksum, one absent and one good, only the good one's set is
// stored, and the status reports a failed file.
TEST_F(OrbitCommandTest, ElementsRefusesAFileWholeAtItsFirstFault) {
  std::vector<std::string> lines =
      Lines(ElementText("17120.50000000") + ElementText("17121.50000000"));
  const char given = lines.at(4).back();
  // Moves the digit up by one, wrapping 9 to 0, so it can no longer match the computed sum.
  lines[4].back() = static_cast<char>('0' + (given - '0' + 1) % 10);
  std::string broken;
  for (const std::string& line : lines) broken += line + "\n";
  const std::string bad = Write("bad.tle", broken);
  const std::string good = Write("good.tle", ElementText("17122.50000000"));
  const std::string missing = (folder_ / "missing.tle").string();

  // The files are handled in the order given and one failure does not stop the next, as the two
  // error lines and the good file's output show.
  const Outcome run = Run({"orbit", "elements", bad, missing, good});
  EXPECT_EQ(run.status, kExitFileFailed);
  EXPECT_EQ(Lines(run.err).at(0), "zarvo-decode: " + bad + " line 5: the checksum is " + given +
                                      ", the line says " + lines[4].back() +
                                      "; nothing of it was kept");
  EXPECT_EQ(Lines(run.err).at(1),
            "zarvo-decode: " + missing + " could not be read: No such file or directory");
  EXPECT_EQ(run.out, good + ": 1 element set read, 1 new, of satellite 99913\n");
  // Only the good file's set: the first set of the broken file, whose lines were valid, was not
  // kept either.
  ASSERT_EQ(Kept().size(), 1u);
}

// Each line as the library finds the passes, with the receptions of the
// sample pass on the one pass that brought them.
TEST_F(OrbitCommandTest, PassesAreTheLibrarysWithTheirReceptions) {
  AddExampleElements();
  Import(kExamplePass);
  // A date alone as --from and --to covers the whole day, so the expectation is built over from to
  // from + 24h.
  const UtcSeconds from{std::chrono::sys_days{2017y / 5 / 7}};
  const std::vector<SatellitePass> want =
      FindPasses(Sgp4(ExampleSet()), kStation, from, from + 24h);
  ASSERT_GE(want.size(), 4u);

  // Each output line has seven tab-separated fields: AOS, TCA, LOS, maximum elevation, AOS
  // azimuth, LOS azimuth and the count of received frames.
  const Outcome run = Run({"orbit", "passes", "--from", "2017-05-07", "--to", "2017-05-07"});
  ASSERT_EQ(run.status, kExitSuccess) << run.err;
  const std::vector<std::string> lines = Lines(run.out);
  ASSERT_EQ(lines.size(), want.size()) << run.out;
  int with_receptions = 0;
  for (std::size_t i = 0; i < want.size(); ++i) {
    const std::vector<std::string> fields = Fields(lines[i]);
    ASSERT_EQ(fields.size(), 7u) << lines[i];
    EXPECT_EQ(fields[0], UtcIsoText(want[i].aos)) << i;
    EXPECT_EQ(fields[1], UtcIsoText(want[i].tca)) << i;
    EXPECT_EQ(fields[2], UtcIsoText(want[i].los)) << i;
    // The tolerance of 0.05 degrees allows for the rounding of the printed values.
    EXPECT_NEAR(std::stod(fields[3]), want[i].max_elevation_deg, 0.05) << i;
    EXPECT_NEAR(std::stod(fields[4]), want[i].aos_azimuth_deg, 0.05) << i;
    EXPECT_NEAR(std::stod(fields[5]), want[i].los_azimuth_deg, 0.05) << i;
    // The sample pass's 120 frames, 08:40:18 to 08:51:24, lie in its highest pass.
    if (fields[6] != "0") {
      ++with_receptions;
      EXPECT_EQ(fields[6], "120") << lines[i];
      EXPECT_GT(want[i].max_elevation_deg, 80) << lines[i];
    }
  }
  EXPECT_EQ(with_receptions, 1);

  // Full UTC times with a Z are accepted as well as dates; --min-elevation keeps only passes
  // peaking at 45 degrees or more.
  const Outcome high = Run({"orbit", "passes", "--from", "2017-05-07T00:00:00Z", "--to",
                            "2017-05-08T00:00:00Z", "--min-elevation", "45"});
  std::size_t want_high = 0;
  for (const SatellitePass& pass : want) want_high += pass.max_elevation_deg >= 45;
  EXPECT_EQ(Lines(high.out).size(), want_high) << high.out;
}

// Of the five frames ImportEdgesOf makes, the three at aos - 2min, tca and los + 2min fall inside
// the window and are counted.
TEST_F(OrbitCommandTest, PassesCountReceptionsFromTwoMinutesBeforeAosToTwoAfterLos) {
  AddExampleElements();
  const UtcSeconds from{std::chrono::sys_days{2017y / 5 / 7} + 8h};
  const SatellitePass pass = FindPasses(Sgp4(ExampleSet()), kStation, from, from + 1h).at(0);
  ImportEdgesOf(pass);

  // --from and --to both equal to TCA still select the pass around that moment.
  const Outcome run =
      Run({"orbit", "passes", "--from", UtcIsoText(pass.tca), "--to", UtcIsoText(pass.tca)});
  ASSERT_EQ(run.status, kExitSuccess) << run.err;
  ASSERT_EQ(Lines(run.out).size(), 1u) << run.out;
  EXPECT_EQ(Fields(Lines(run.out)[0]).at(6), "3");
}

// Heard passes in the archive are split along the predicted pass window, not by gaps between
// frames alone.
TEST_F(OrbitCommandTest, ArchivePassesAndStatsFollowThePredictedPasses) {
  AddExampleElements();
  const UtcSeconds day{std::chrono::sys_days{2017y / 5 / 7}};
  const std::vector<SatellitePass> predicted =
      FindPasses(Sgp4(ExampleSet()), kStation, day, day + 24h);
  // The highest pass of the day is the one given the five edge frames.
  const auto highest = std::ranges::max_element(predicted, {}, &SatellitePass::max_elevation_deg);
  const SatellitePass pass = *highest;
  ImportEdgesOf(pass);
  // Places --archive and --config after the two command words and calls Run without it adding them
  // again.
  const auto archive_run = [this](std::vector<std::string> args) {
    args.insert(args.begin() + 2, {"--archive", archive_, "--config", config_});
    return Run(args, false);
  };
  const auto fixed1 = [](double degrees) {
    std::ostringstream text;
    text << std::fixed << std::setprecision(1) << degrees;
    return text.str();
  };

  // Gaps alone would make one pass of all five frames.
  const Outcome heard = archive_run({"archive", "passes"});
  // The frame a second before the window forms heard pass 1 alone, the three in the window form
  // pass 2, and the one after it forms pass 3.
  ASSERT_EQ(heard.status, kExitSuccess) << heard.err;
  const std::vector<std::string> lines = Lines(heard.out);
  ASSERT_EQ(lines.size(), 3u) << heard.out;
  const std::string edges = (folder_ / "edges.kss").string();
  // Fields are number, start, end, frame count, log file and maximum elevation; a heard pass
  // outside any predicted pass has an empty last field, so the line ends in a tab.
  EXPECT_EQ(lines[0], "1\t" + UtcIsoText(pass.aos - 2min - 1s) + "\t" +
                          UtcIsoText(pass.aos - 2min - 1s) + "\t1\t" + edges + "\t");
  EXPECT_EQ(lines[1], "2\t" + UtcIsoText(pass.aos - 2min) + "\t" + UtcIsoText(pass.los + 2min) +
                          "\t3\t" + edges + "\t" + fixed1(pass.max_elevation_deg));
  EXPECT_EQ(Fields(lines[2]).at(3), "1");

  // Stats on one channel also come out in three lines, the middle one with 3 in field 1, matching
  // the three frames inside the window.
  const Outcome stats = archive_run({"archive", "stats", "--channel", "Batt Voltage"});
  ASSERT_EQ(stats.status, kExitSuccess) << stats.err;
  ASSERT_EQ(Lines(stats.out).size(), 3u) << stats.out;
  EXPECT_EQ(Fields(Lines(stats.out)[1]).at(1), "3");

  // With --missed, each predicted pass that no frame fell in is listed too, with 0 frames and an
  // empty log field; raising the minimum elevation drops the low ones.
  for (const double min_elevation : {0.0, 45.0}) {
    const Outcome all =
        archive_run({"archive", "passes", "--missed", "--from", "2017-05-07", "--to", "2017-05-07",
                     "--min-elevation", fixed1(min_elevation)});
    ASSERT_EQ(all.status, kExitSuccess) << all.err;
    std::vector<std::string> want_missed;
    for (const SatellitePass& other : predicted) {
      // The heard pass is skipped by its AOS, since it has frames and is not listed as missed.
      if (other.aos == pass.aos || other.max_elevation_deg < min_elevation) continue;
      want_missed.push_back(UtcIsoText(other.aos) + "\t" + UtcIsoText(other.los) + "\t0\t\t" +
                            fixed1(other.max_elevation_deg));
    }
    std::vector<std::string> got_missed;
    for (const std::string& line : Lines(all.out)) {
      const std::vector<std::string> fields = Fields(line);
      if (fields.at(3) != "0") continue;
      // Drops the leading number field before comparing.
      got_missed.push_back(line.substr(line.find('\t') + 1));
    }
    EXPECT_EQ(got_missed, want_missed) << "min. elevation " << min_elevation;
    // All other lines are the three heard passes.
    EXPECT_EQ(Lines(all.out).size(), want_missed.size() + 3) << all.out;
  }
}

// Numbers for machines: the same under a locale with a decimal comma.
TEST_F(OrbitCommandTest, TrackWritesOneLinePerStepWithAPointInAnyLocale) {
  // Numbers must print with a decimal point even under a locale whose separator is a comma.
  AddExampleElements();
  // The locale is put back right after the run, before any ASSERT can end the test and leave it
  // changed for later tests.
  const std::string saved = std::setlocale(LC_ALL, nullptr);
  if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) GTEST_SKIP() << "no de_DE.UTF-8 locale";
  // --to is given with a space instead of T and no Z, which is accepted too; from 08:40 to 08:50
  // in 300-second steps gives 08:40, 08:45 and 08:50.
  const Outcome run = Run({"orbit", "track", "--from", "2017-05-07T08:40:00Z", "--to",
                           "2017-05-07 08:50:00", "--step", "300"});
  std::setlocale(LC_ALL, saved.c_str());
  ASSERT_EQ(run.status, kExitSuccess) << run.err;
  const std::vector<std::string> lines = Lines(run.out);
  ASSERT_EQ(lines.size(), 3u) << run.out;  // --to included

  const SatelliteTracker tracker(ExampleSet(), kStation);
  const UtcSeconds first{std::chrono::sys_days{2017y / 5 / 7} + 8h + 40min};
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const UtcSeconds time = first + 5min * static_cast<int>(i);
    const SatelliteState state = tracker.StateAt(time).state;
    const std::vector<std::string> fields = Fields(lines[i]);
    ASSERT_EQ(fields.size(), 8u) << lines[i];
    EXPECT_EQ(fields[0], UtcIsoText(time));
    // Three, one, two, two and one decimals, with a point.
    const std::size_t decimals[] = {0, 3, 3, 1, 2, 2, 1};
    for (std::size_t f = 1; f < 7; ++f) {
      const std::size_t point = fields[f].find('.');
      ASSERT_NE(point, std::string::npos) << lines[i];
      EXPECT_EQ(fields[f].size() - point - 1, decimals[f]) << fields[f];
    }
    EXPECT_NEAR(std::stod(fields[1]), state.sub_point.latitude_deg, 0.0005);
    EXPECT_NEAR(std::stod(fields[2]), state.sub_point.longitude_deg, 0.0005);
    EXPECT_NEAR(std::stod(fields[3]), state.sub_point.altitude_km, 0.05);
    EXPECT_NEAR(std::stod(fields[4]), state.look.elevation_deg, 0.005);
    EXPECT_NEAR(std::stod(fields[5]), state.look.azimuth_deg, 0.005);
    EXPECT_NEAR(std::stod(fields[6]), state.look.range_km, 0.05);
    EXPECT_EQ(fields[7], state.sunlit ? "sunlit" : "shadow");
  }
}

TEST_F(OrbitCommandTest, OldElementsAreUsedAndToldOnce) {
  AddExampleElements();
  const Outcome run =
      Run({"orbit", "track", "--from", "2017-06-01T12:00:00Z", "--to", "2017-06-01T12:10:00Z"});
  EXPECT_EQ(run.status, kExitSuccess) << run.err;
  // Eleven lines for ten minutes with both ends included, one per 60 seconds when no --step is
  // given.
  EXPECT_EQ(Lines(run.out).size(), 11u);
  // Exactly one warning line, however many steps use the old set.
  EXPECT_EQ(run.err,
            "zarvo-decode: the elements nearest 2017-06-01 12:00:00 are 25 days from their "
            "epoch; the positions may be off by kilometres\n");
}

TEST_F(OrbitCommandTest, EachTimeTakesTheSetNearestToIt) {
  // A set a day later with the satellite elsewhere in its orbit.
  std::string later = ElementText("17128.25000000");
  // Offset of the second element line: just past the newline that precedes "2 ".
  const std::size_t line2 = later.find("\n2 ") + 1;
  // Columns 44-51 of the second line hold the mean anomaly in the element line format, so the
  // satellite sits elsewhere in its orbit at the same epoch.
  later.replace(line2 + 43, 8, "227.5500");
  // Recomputes the checksum after the edit; WithChecksum drops the old digit at column 69 before
  // adding the new one.
  later.replace(line2, 69, WithChecksum(later.substr(line2, 69)));
  AddExampleElements();
  ASSERT_EQ(Run({"orbit", "elements", Write("later.tle", later)}).status, kExitSuccess);
  const ElementSet second = ParseElementSets(later).sets.at(0);

  // The epochs are 2017-05-07 06:00 and 2017-05-08 06:00, so the midpoint is 18:00; 17:59 is
  // nearer the first set and 18:01 nearer the second.
  const UtcSeconds before_midpoint{std::chrono::sys_days{2017y / 5 / 7} + 17h + 59min};
  const UtcSeconds after_midpoint = before_midpoint + 2min;
  const Outcome run = Run({"orbit", "track", "--from", UtcIsoText(before_midpoint), "--to",
                           UtcIsoText(after_midpoint), "--step", "120"});
  ASSERT_EQ(run.status, kExitSuccess) << run.err;
  const std::vector<std::string> lines = Lines(run.out);
  ASSERT_EQ(lines.size(), 2u);
  const auto latitude = [](const ElementSet& set, UtcSeconds time) {
    return SatelliteTracker(set, kStation).StateAt(time).state.sub_point.latitude_deg;
  };
  EXPECT_NEAR(std::stod(Fields(lines[0])[1]), latitude(ExampleSet(), before_midpoint), 0.0005);
  EXPECT_NEAR(std::stod(Fields(lines[1])[1]), latitude(second, after_midpoint), 0.0005);
}

// What the orbit commands and --orbit need, and what they say without it.
TEST_F(OrbitCommandTest, WithoutWhatTheyNeedTheySayWhatToDo) {
  // Each row is tried with both an orbit command and --dump --orbit, which must fail the same way
  // and print nothing on the output stream.
  struct Case {
    const char* name;
    std::string elements;  // kept before the run; "" none
    std::string station_ini;
    int want_status;
    std::string want_err_has;
  };
  const Case cases[] = {
      {"no elements", "", std::string(kStationIni), kExitFileFailed,
       "no orbital elements in " + archive_ + "; add them with zarvo-decode orbit elements FILE"},
      {"two satellites, none chosen",
       ElementText("17127.25000000") + ElementText("17127.25000000", "43017"),
       std::string(kStationIni), kExitFileFailed,
       "keeps element sets of satellites 43017 and 99913: say which is computed with norad_id = "
       "in [orbit] of " +
           config_},
      {"the chosen satellite has no elements", ElementText("17127.25000000"),
       std::string(kStationIni) + "[sids]\nnorad_id = 43017\n", kExitFileFailed,
       "no orbital elements of satellite 43017 in " + archive_ + " (it keeps those of 99913)"},
      {"no station position", ElementText("17127.25000000"), "[station]\ncallsign = DL0ZV\n",
       kExitFileFailed, "the station's position is not set"},
      {"settings that do not read", ElementText("17127.25000000"), "[station]\nlatitude = north\n",
       kExitUsage, "latitude \"north\" is not a number"},
  };
  for (const Case& row : cases) {
    // Removing the archive keeps the sets of one row from reaching the next.
    fs::remove(archive_);
    std::ofstream(config_, std::ios::trunc) << row.station_ini;
    if (!row.elements.empty()) {
      ASSERT_EQ(Run({"orbit", "elements", Write("sets.tle", row.elements)}).status, 0) << row.name;
    }
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"orbit", "passes"},
          std::vector<std::string>{"--dump", "--orbit", kExamplePass}}) {
      const Outcome run = Run(args);
      EXPECT_EQ(run.status, row.want_status) << row.name << ": " << args[0];
      EXPECT_NE(run.err.find(row.want_err_has), std::string::npos) << row.name << ": " << run.err;
      EXPECT_EQ(run.out, "") << row.name;
    }
  }
}

// With two satellites kept, norad_id of [orbit] chooses, before that of [sids].
TEST_F(OrbitCommandTest, OrbitNoradIdChoosesTheSatellite) {
  // Both sections name a satellite; the run must succeed and not fail for lack of a chosen one.
  std::ofstream(config_, std::ios::trunc)
      << kStationIni << "[sids]\nnorad_id = 43017\n[orbit]\nnorad_id = 99913\n";
  ASSERT_EQ(Run({"orbit", "elements",
                 Write("sets.tle",
                       ElementText("17127.25000000") + ElementText("17127.25000000", "43017"))})
                .status,
            0);
  // --from and --to without a zone suffix are also read as UTC times.
  const Outcome run =
      Run({"orbit", "passes", "--from", "2017-05-07T08:30:00", "--to", "2017-05-07T09:00:00"});
  EXPECT_EQ(run.status, kExitSuccess) << run.err;
  EXPECT_EQ(Lines(run.out).size(), 1u) << run.out;
}

// --orbit appends the satellite's look angles, sunlight and sub-point to each dump line and leaves
// the rest of the line as without it.
TEST_F(OrbitCommandTest, DumpOrbitEndsEachLineWithThePlaceAndChangesNothingElse) {
  AddExampleElements();
  // The sample pass, then a frame whose stamp is not one of UTC.
  std::string log = FileText(kExamplePass);
  KissLogBuilder unstamped;
  // The slashed stamp is not a UTC stamp, so this frame gets no computed position.
  unstamped.Stamp("2017/05/07 08:52:00").Telemetry({});
  log += unstamped.bytes();
  const std::string path = Write("pass.kss", log);
  const SatelliteTracker tracker(ExampleSet(), kStation);
  // The sample pass's first frame is at 08:40:18; its state gives the values expected on the first
  // dump line.
  const SatelliteState first =
      tracker.StateAt(UtcSeconds{std::chrono::sys_days{2017y / 5 / 7} + 8h + 40min + 18s}).state;
  const auto fixed = [](double value, int decimals) {
    char text[32];
    // Formats with printf precision, as the dump prints 2 decimals for angles and 3 for the
    // sub-point.
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return std::string(text);
  };

  struct Case {
    const char* format;
    std::string first_added;  // what --orbit adds to the first line
    std::string unstamped_added;
  };
  const Case cases[] = {
      {"tsv",
       std::string("\t")
           .append(fixed(first.look.elevation_deg, 2))
           .append("\t")
           .append(fixed(first.look.azimuth_deg, 2))
           .append("\tsunlit\t")
           .append(fixed(first.sub_point.latitude_deg, 3))
           .append("\t")
           .append(fixed(first.sub_point.longitude_deg, 3)),
       "\t\t\t\t\t"},
      {"json",
       ",\"elevation\":" + fixed(first.look.elevation_deg, 2) +
           ",\"azimuth\":" + fixed(first.look.azimuth_deg, 2) +
           ",\"sunlit\":true,\"latitude\":" + fixed(first.sub_point.latitude_deg, 3) +
           ",\"longitude\":" + fixed(first.sub_point.longitude_deg, 3),
       ""},
      {"influx",
       ",elevation=" + fixed(first.look.elevation_deg, 2) +
           ",azimuth=" + fixed(first.look.azimuth_deg, 2) +
           ",sunlit=true,latitude=" + fixed(first.sub_point.latitude_deg, 3) +
           ",longitude=" + fixed(first.sub_point.longitude_deg, 3),
       ""},
  };
  // The expected strings above write sunlit and true, so the first frame must be in sunlight.
  ASSERT_TRUE(first.sunlit);
  for (const Case& row : cases) {
    // Without --orbit nothing reads the archive or the settings.
    const Outcome plain = Run({"--dump", "--format", row.format, path}, false);
    // Run adds --config and --archive here, which --orbit needs.
    const Outcome orbit = Run({"--dump", "--orbit", "--format", row.format, path});
    ASSERT_EQ(orbit.status, kExitSuccess) << orbit.err;
    const std::vector<std::string> plain_lines = Lines(plain.out);
    const std::vector<std::string> orbit_lines = Lines(orbit.out);
    // 121 lines: the sample pass's 120 frames and the unstamped one.
    ASSERT_EQ(plain_lines.size(), 121u) << row.format;
    ASSERT_EQ(orbit_lines.size(), plain_lines.size()) << row.format;
    // Where the fields go: before a json line's last brace, before an influx line's time.
    const auto with = [&](const std::string& line, const std::string& added) {
      std::size_t at = line.size();
      if (row.format == std::string("json")) at = line.size() - 1;
      // An influx line ends in a space and its time; an empty addition leaves the line unchanged.
      if (row.format == std::string("influx") && !added.empty()) at = line.rfind(' ');
      return line.substr(0, at) + added + line.substr(at);
    };
    EXPECT_EQ(orbit_lines.front(), with(plain_lines.front(), row.first_added)) << row.format;
    // Without a UTC stamp, tsv still gets five empty fields so the column count stays the same,
    // while json and influx get nothing.
    EXPECT_EQ(orbit_lines.back(), with(plain_lines.back(), row.unstamped_added)) << row.format;
  }
}

// The update command is handed whole to the live program, its own words included, and the live
// program's return value becomes the exit status.
TEST_F(OrbitCommandTest, UpdateRunsInTheLiveProgramWithItsArguments) {
  const std::vector<std::string> args = {"orbit", "update", "--config", config_};
  EXPECT_EQ(Run(args, false).status, 42);
  EXPECT_EQ(live_args_, args);
}

TEST_F(OrbitCommandTest, WrongUsageIsTold) {
  const struct {
    std::vector<std::string> args;
    std::string want;
  } cases[] = {
      {{"orbit"}, "orbit needs elements, update, passes or track"},
      {{"orbit", "pass"}, "unknown orbit command 'pass'"},
      {{"orbit", "elements"}, "elements needs a file of element sets"},
      {{"orbit", "track", "--from", "2017-05-07"}, "track needs --from and --to"},
      {{"orbit", "track", "--from", "2017-05-07", "--to", "2017-05-08", "--step", "0"},
       "--step needs a whole number of seconds, 1 or more, not '0'"},
      {{"orbit", "passes", "--from", "07.05.2017"}, "--from needs a UTC time"},
      {{"orbit", "passes", "--step", "5"}, "'passes' takes no option '--step'"},
      {{"orbit", "passes", "--min-elevation", "91"}, "--min-elevation needs degrees from 0 to 90"},
      {{"orbit", "passes", "--from", "2017-05-08", "--to", "2017-05-07T12:00:00"},
       "--from is later than --to"},
      {{"--orbit", kExamplePass}, "--orbit goes with --dump or a live mode"},
  };
  for (const auto& row : cases) {
    // Run without the added files, so each message comes from reading the arguments alone; only
    // part of each message is matched.
    const Outcome run = Run(row.args, false);
    EXPECT_EQ(run.status, kExitUsage) << row.args.back();
    EXPECT_NE(run.err.find(row.want), std::string::npos) << run.err;
  }
}

}  // namespace
}  // namespace zarvo::cli
