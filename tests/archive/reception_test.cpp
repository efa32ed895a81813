/*
 * Checks when receptions count as the same. Importing the recording of a pass already heard live
 * adds nothing and leaves delivery as it was. Copies of a log under other paths only join its
 * sources. Logs imported under other stations' callsigns add receptions of their own, which go to
 * the backlog rather than the queue. The parsing and refusals of ReadStationCallsign are checked
 * last.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <vector>

#include "archive/archive.h"
#include "archive/archive_import.h"
#include "archive/archive_writer.h"
#include "archive/delivery_queue.h"
#include "archive_test_support.h"
#include "decoder/frame_table.h"
#include "decoder/log_loader.h"
#include "support/kiss_log_builder.h"

namespace zarvo {
namespace {

namespace fs = std::filesystem;
using testing::KissLogBuilder;
using testing::OpenForWriting;
using testing::TempFolder;

constexpr int kPassFrames = 30;

// Delivery counts of both destinations, plus the sids backlog in receptions.
struct Shared {
  DeliveryCounts sids;
  DeliveryCounts influx;
  long long backlog = 0;
};

Shared SharedOf(Archive& archive) {
  DeliveryQueue queue(archive);
  const auto sids = queue.Counts("sids");
  const auto influx = queue.Counts("influx");
  const auto backlog = queue.BacklogOf("sids");
  EXPECT_EQ(sids.error, std::nullopt);
  EXPECT_EQ(influx.error, std::nullopt);
  EXPECT_EQ(backlog.error, std::nullopt);
  return {sids.value, influx.value, backlog.value.receptions};
}

// Gathers the sources of every pass into a set, so the result is sorted and free of repeats.
std::vector<std::string> SourcesOfAllPasses(const Archive& archive) {
  const auto passes = archive.Passes({});
  EXPECT_EQ(passes.error, std::nullopt);
  std::set<std::string> sources;
  for (const Pass& pass : passes.value) sources.insert(pass.sources.begin(), pass.sources.end());
  return {sources.begin(), sources.end()};
}

// A pass heard live, as the live session archives it: through the load path,
// the very bytes its recording holds, with the stamps of their reception.
void ArchiveLive(Archive& archive, const fs::path& recording) {
  ArchiveWriter live(archive, "tnc 127.0.0.1:8001", true);
  FrameTable table;
  LogLoader loader(table);
  // Each frame the loader decodes from the recording goes straight into the live writer, and all
  // of them are committed in one go after the read.
  const LogRead read =
      loader.ReadKissFile(recording, [&](const TelemetryOutcome& frame) { live.Add(frame); });
  ASSERT_EQ(read.error, std::nullopt);
  ASSERT_EQ(live.Commit().error, std::nullopt);
}

TEST(Reception, TheRecordingOfAPassHeardLiveAddsNoneAndSendsNothingAgain) {
  const TempFolder folder;
  const fs::path recording = folder / "rec.kss";
  KissLogBuilder().Pass(kPassFrames).WriteTo(recording);
  const auto archive = OpenForWriting(folder / "archive.sqlite");
  ASSERT_NE(archive, nullptr);
  archive->QueueLiveReceptionsFor({"sids", "influx"});
  ArchiveLive(*archive, recording);
  DeliveryQueue queue(*archive);
  // The ids of the first three receptions the live writer wrote.
  const std::vector<std::int64_t> sent = {1, 2, 3};
  ASSERT_EQ(queue.MarkDelivered("sids", sent), std::nullopt);
  const Shared before = SharedOf(*archive);
  ASSERT_EQ(before.sids.delivered, 3);
  ASSERT_EQ(before.sids.waiting, kPassFrames - 3);
  ASSERT_EQ(before.backlog, 0);

  // Every frame of the recording is already archived with a matching reception, so nothing new is
  // added and receptions stay at 30. The recording's path only joins the passes' sources.
  const LogImport import = ImportLog(*archive, recording);
  ASSERT_TRUE(import.Kept());
  EXPECT_EQ(import.counts.frames, kPassFrames);
  EXPECT_EQ(import.counts.new_frames, 0);
  EXPECT_EQ(import.counts.new_receptions, 0);
  EXPECT_EQ(archive->Counts().value.receptions, kPassFrames);
  const Shared after = SharedOf(*archive);
  EXPECT_EQ(after.sids.delivered, before.sids.delivered);
  EXPECT_EQ(after.sids.waiting, before.sids.waiting);
  EXPECT_EQ(after.influx.waiting, before.influx.waiting);
  EXPECT_EQ(after.backlog, 0);
  EXPECT_EQ(SourcesOfAllPasses(*archive),
            (std::vector<std::string>{recording.string(), "tnc 127.0.0.1:8001"}));
}

TEST(Reception, CopiesOfALogAddNoneButJoinItsSources) {
  const TempFolder folder;
  fs::create_directories(folder / "other");
  const fs::path log = folder / "pass.kss";
  const fs::path copy = folder / "other" / "pass.kss";
  const fs::path renamed = folder / "other" / "renamed.kss";
  KissLogBuilder().Pass(kPassFrames).WriteTo(log);
  fs::copy_file(log, copy);
  fs::copy_file(log, renamed);
  const auto archive = OpenForWriting(folder / "archive.sqlite");
  ASSERT_NE(archive, nullptr);

  ASSERT_EQ(ImportLog(*archive, log).counts.new_receptions, kPassFrames);
  // The original log read a second time adds nothing either.
  for (const fs::path& again : {copy, renamed, log}) {
    const LogImport import = ImportLog(*archive, again);
    ASSERT_TRUE(import.Kept()) << again;
    EXPECT_EQ(import.counts.new_receptions, 0) << again;
  }
  EXPECT_EQ(archive->Counts().value.receptions, kPassFrames);
  const std::vector<std::string> all = {copy.string(), renamed.string(), log.string()};
  EXPECT_EQ(SourcesOfAllPasses(*archive), all);
  // No destination was switched on and imports are not live, so all 30 receptions sit in the sids
  // backlog, listing the three paths.
  const auto backlog = DeliveryQueue(*archive).BacklogOf("sids");
  EXPECT_EQ(backlog.value.receptions, kPassFrames);
  EXPECT_EQ(backlog.value.sources, all);
}

TEST(Reception, AnotherStationsLogOfThePassAddsItsOwnReceptions) {
  const TempFolder folder;
  const fs::path ours = folder / "ours.kss";
  const fs::path theirs = folder / "theirs.kss";
  KissLogBuilder().Pass(kPassFrames).WriteTo(ours);
  fs::copy_file(ours, theirs);
  const auto archive = OpenForWriting(folder / "archive.sqlite");
  ASSERT_NE(archive, nullptr);
  archive->QueueLiveReceptionsFor({"sids"});
  ArchiveLive(*archive, ours);

  struct Step {
    const char* name;
    fs::path log;
    const char* station;
    long long want_receptions;
  };
  // An empty station means this station, whose receptions already came live, so it adds 0. A
  // station already imported under the same callsign adds 0 as well.
  const Step steps[] = {
      {"another station's", theirs, "DL1ABC", kPassFrames},
      {"the same station's again", theirs, "DL1ABC", 0},
      {"a third station's", theirs, "OE3XYZ/P", kPassFrames},
      {"this station's", theirs, "", 0},
  };
  for (const Step& step : steps) {
    const LogImport import = ImportLog(*archive, step.log, {}, step.station);
    ASSERT_TRUE(import.Kept()) << step.name;
    EXPECT_EQ(import.counts.new_frames, 0) << step.name;
    EXPECT_EQ(import.counts.new_receptions, step.want_receptions) << step.name;
  }
  std::multiset<std::string> stations;
  archive->ForEachReception(
      0, [&](const ArchivedReception& reception) { stations.insert(reception.station); });
  EXPECT_EQ(stations.count(""), kPassFrames);
  EXPECT_EQ(stations.count("DL1ABC"), kPassFrames);
  EXPECT_EQ(stations.count("OE3XYZ/P"), kPassFrames);
  // Only what this station heard is shared by itself; the others wait in the backlog.
  const Shared shared = SharedOf(*archive);
  EXPECT_EQ(shared.sids.waiting, kPassFrames);
  // Sids waits only for the 30 live receptions; the backlog holds the 30 of each of the two other
  // stations, 60 in all.
  EXPECT_EQ(shared.backlog, 2 * kPassFrames);
}

TEST(Reception, AStationIsNamedByItsCallsign) {
  struct Case {
    const char* text;
    const char* want_callsign;  // "" when refused
    const char* want_problem;
  };
  // Lower case is raised, '/' and '-' are kept, and 16 characters is the most accepted.
  const Case cases[] = {
      {"DL1ABC", "DL1ABC", ""},
      {"dl1abc/p", "DL1ABC/P", ""},
      {"OE3-XYZ", "OE3-XYZ", ""},
      {"ABCDEFGHIJKLMNOP", "ABCDEFGHIJKLMNOP", ""},
      {"", "", "a station needs its callsign"},
      {"ABCDEFGHIJKLMNOPQ", "", "'ABCDEFGHIJKLMNOPQ' is no callsign: more than 16 characters"},
      {"DL1 ABC", "", "'DL1 ABC' is no callsign: only letters, digits, '/' and '-'"},
      {"DL1ÄBC", "", "is no callsign"},
  };
  for (const Case& row : cases) {
    const StationCallsign read = ReadStationCallsign(row.text);
    EXPECT_EQ(read.callsign, row.want_callsign) << row.text;
    // For accepted rows the wanted problem is empty and find matches any text, so the next check
    // is what makes sure their problem is empty.
    EXPECT_NE(read.problem.find(row.want_problem), std::string::npos)
        << row.text << ": " << read.problem;
    EXPECT_EQ(read.problem.empty(), std::string(row.want_problem).empty()) << row.text;
  }
}

}  // namespace
}  // namespace zarvo
