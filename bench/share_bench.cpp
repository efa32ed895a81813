// How fast a backlog of archived frames goes out to a database: 100,000
// waiting receptions delivered in batches to a fake InfluxDB on loopback,
// which answers each write at once.

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <atomic>
#include <filesystem>

#include "archive/archive.h"
#include "archive/delivery_queue.h"
#include "share/destination_sender.h"
#include "support/fake_http_server.h"
#include "tools/sample_log.h"

namespace {

// The count the sample generator is asked for, and also the backlog MakeArchive expects and each
// round must deliver; only telemetry packets are archived, so the check against it fails if the
// generator's telemetry count differs.
constexpr int kFrames = 100'000;

// An archive of the sample pass's frames under stamps a second apart, all
// queued for InfluxDB.
std::string MakeArchive(const std::filesystem::path& folder) {
  const std::string path = (folder / "share.sqlite").string();
  auto opening = zarvo::Archive::Open(path, zarvo::ArchiveAccess::kWrite);
  // An empty path is the one failure signal; BM_ShareBacklog tests for it.
  if (opening.error) return {};
  zarvo::ArchiveBatch batch(*opening.archive);
  int frame = 0;
  zarvo::ForEachSamplePacket({.frames = kFrames},
                             [&](const zarvo::SamplePacket& packet, std::string_view) {
                               if (!packet.telemetry) return;
                               // `frame` counts only kept telemetry packets, so the first is
                               // stamped at the default start, the 100th at start plus 99 s, and
                               // no two share a stamp.
                               const auto time = zarvo::kSampleLogDefaultStart +
                                                 std::chrono::seconds{frame++};
                               batch.Add({packet.header + packet.payload,
                                          zarvo::UtcStampText(time), "/station/passes.kss",
                                          false});
                             });
  // Commit yields a value that is true on failure.
  if (batch.Commit()) return {};
  if (zarvo::DeliveryQueue(*opening.archive).QueueBacklog("influx").value != kFrames) return {};
  return path;
}

// Makes every delivery wait again, outside the time measured.
bool Requeue(const std::string& path) {
  sqlite3* db = nullptr;
  // `&&` runs the update only after a successful open; the close still follows in either case.
  const bool done = sqlite3_open(path.c_str(), &db) == SQLITE_OK &&
                    sqlite3_exec(db, "UPDATE delivery SET state = 0", nullptr, nullptr,
                                 nullptr) == SQLITE_OK;
  sqlite3_close(db);
  return done;
}

void BM_ShareBacklog(benchmark::State& state) {
  const auto folder = std::filesystem::temp_directory_path() / "zarvo-share-bench";
  // Clears anything a previous or aborted run left, so the archive starts empty.
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  const std::string path = MakeArchive(folder);
  if (path.empty()) {
    state.SkipWithError("the archive could not be made");
    return;
  }
  zarvo::testing::FakeHttpServer influx;
  // Answering 204 at once keeps server time out of the measurement.
  influx.SetHandler([](const zarvo::testing::FakeRequest&) {
    return zarvo::testing::FakeAnswer::Of(204);
  });
  zarvo::StationSettings settings;
  settings.callsign = "N0CALL";
  settings.latitude = 49.73145;
  settings.longitude = 8.95564;
  settings.influx.enabled = true;
  settings.influx.url = influx.Url();
  // MakeArchive's handle closed when it returned; this one lives for the whole benchmark.
  auto opening = zarvo::Archive::Open(path, zarvo::ArchiveAccess::kWrite);
  const auto client = zarvo::MakeCurlHttpClient();
  const std::atomic<bool> go_on{false};

  for (auto _ : state) {
    state.PauseTiming();
    if (!Requeue(path)) state.SkipWithError("the deliveries could not be made to wait again");
    state.ResumeTiming();
    // Built inside the timed region, so the sender's set-up counts in each round.
    zarvo::DestinationSender sender(zarvo::Destination::kInflux, settings, *opening.archive,
                                    *client);
    const zarvo::RoundResult round = sender.SendWaiting(go_on);
    if (round.delivered != kFrames) state.SkipWithError("not every frame was delivered");
  }
  state.SetItemsProcessed(state.iterations() * kFrames);
  // Closes the database before its files are deleted.
  opening.archive.reset();
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_ShareBacklog)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
