// How fast the station archive takes in logs and sums up a channel, and how
// much room a frame takes in it. The logs and archives are made at start in a
// temporary folder and removed at exit.

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "archive/archive.h"
#include "archive/archive_import.h"
#include "archive/channel_stats.h"
#include "decoder/utc_time.h"
#include "tools/sample_log.h"

namespace {

namespace fs = std::filesystem;

constexpr int kFrames = 1'000'000;
// The last quarter of the passes, heard by a second station too.
constexpr int kSharedFrames = kFrames / 4;
constexpr int kBatteryVoltage = 3;

// The folder of the logs and archives, some 500 MB, removed at exit and also
// after Ctrl-C or a kill. A signal handler may only unlink and rmdir, so the
// names it removes are fixed and its paths are plain arrays.
constexpr const char* kFileNames[] = {"own.kss",           "shared.kss",        "import.sqlite",
                                      "import.sqlite-wal", "import.sqlite-shm", "stats.sqlite",
                                      "stats.sqlite-wal",  "stats.sqlite-shm"};
char folder_path[4096];

extern "C" void CleanUpAndDie(int signal_number) {
  char path[sizeof folder_path + 64];
  for (const char* name : kFileNames) {
    std::snprintf(path, sizeof path, "%s/%s", folder_path, name);
    ::unlink(path);
  }
  ::rmdir(folder_path);
  std::signal(signal_number, SIG_DFL);
  std::raise(signal_number);
}

class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (fs::temp_directory_path() / "zarvo-archive-bench-XXXXXX").string();
    if (pattern.size() >= sizeof folder_path || ::mkdtemp(pattern.data()) == nullptr) {
      std::perror("mkdtemp");
      std::exit(1);
    }
    path_ = pattern;
    std::memcpy(folder_path, pattern.c_str(), pattern.size() + 1);
    for (const int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
      std::signal(signal_number, CleanUpAndDie);
    }
  }
  ~TempFolder() { fs::remove_all(path_); }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  std::string File(const std::string& name) const { return (path_ / name).string(); }

 private:
  fs::path path_;
};

struct Logs {
  std::string own;     // kFrames telemetry frames
  std::string shared;  // kSharedFrames of them, as another station stamped them
};

// The other station's clock runs a second ahead, so its receptions are new
// receptions of frames the archive holds already.
Logs WriteLogs(const TempFolder& folder) {
  const Logs logs{folder.File("own.kss"), folder.File("shared.kss")};
  std::ofstream own(logs.own, std::ios::binary);
  std::ofstream shared(logs.shared, std::ios::binary);
  zarvo::SampleLogOptions options;
  options.frames = kFrames;
  int frame = 0;
  zarvo::ForEachSamplePacket(
      options, [&](const zarvo::SamplePacket& packet, std::string_view kiss_bytes) {
        own.write(kiss_bytes.data(), static_cast<std::streamsize>(kiss_bytes.size()));
        if (!packet.telemetry || frame++ < kFrames - kSharedFrames) return;
        zarvo::SamplePacket heard = packet;
        heard.stamp = zarvo::UtcStampText(*zarvo::StampUtc(packet.stamp) + std::chrono::seconds{1});
        shared << zarvo::KissFrames(heard);
      });
  return logs;
}

void RemoveArchive(const std::string& path) {
  for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(path + suffix);
}

// Writes the log back into the file and measures it.
std::uintmax_t CheckpointedSize(const std::string& path) {
  sqlite3* db = nullptr;
  sqlite3_open(path.c_str(), &db);
  sqlite3_exec(db, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  return fs::file_size(path);
}

bool Import(zarvo::Archive& archive, const std::string& log, benchmark::State& state) {
  const zarvo::LogImport import = zarvo::ImportLog(archive, log);
  if (import.Kept()) return true;
  state.SkipWithError(import.read.error      ? import.read.error->Message().c_str()
                      : import.archive_error ? import.archive_error->Message().c_str()
                                             : "cancelled");
  return false;
}

// A fresh archive on disk takes the station's log, the second station's log
// (new receptions of known frames) and that log again (nothing new).
void BM_ArchiveImport(benchmark::State& state, const Logs& logs, const std::string& path) {
  double bytes_per_frame = 0;
  for (auto _ : state) {
    state.PauseTiming();
    RemoveArchive(path);
    state.ResumeTiming();
    auto opening = zarvo::Archive::Open(path, zarvo::ArchiveAccess::kWrite);
    if (opening.error) {
      state.SkipWithError(opening.error->Message().c_str());
      return;
    }
    if (!Import(*opening.archive, logs.own, state)) return;
    state.PauseTiming();
    bytes_per_frame = static_cast<double>(CheckpointedSize(path)) / kFrames;
    state.ResumeTiming();
    if (!Import(*opening.archive, logs.shared, state) ||
        !Import(*opening.archive, logs.shared, state)) {
      return;
    }
  }
  state.SetItemsProcessed(state.iterations() * (kFrames + 2 * kSharedFrames));
  state.counters["bytes_per_frame"] = bytes_per_frame;
}

void BM_ArchiveStats(benchmark::State& state, const std::string& path) {
  auto opening = zarvo::Archive::Open(path, zarvo::ArchiveAccess::kRead);
  if (opening.error) {
    state.SkipWithError(opening.error->Message().c_str());
    return;
  }
  std::size_t passes = 0;
  for (auto _ : state) {
    const auto stats =
        zarvo::ChannelStatsOf(*opening.archive, kBatteryVoltage, zarvo::StatsGrouping::kPass, {});
    if (stats.error) {
      state.SkipWithError(stats.error->Message().c_str());
      return;
    }
    passes = stats.value.size();
    benchmark::DoNotOptimize(stats.value.data());
  }
  state.SetItemsProcessed(state.iterations() * kFrames);
  state.counters["passes"] = static_cast<double>(passes);
}

// Every frame of the archive in time order, as the CSV export reads them.
void BM_ArchiveFrames(benchmark::State& state, const std::string& path) {
  auto opening = zarvo::Archive::Open(path, zarvo::ArchiveAccess::kRead);
  if (opening.error) {
    state.SkipWithError(opening.error->Message().c_str());
    return;
  }
  for (auto _ : state) {
    long long frames = 0;
    const auto error = opening.archive->ForEachFrame(
        {}, [&frames](const zarvo::ArchivedFrame& frame) { frames += frame.raw_bytes[9]; });
    if (error) {
      state.SkipWithError(error->Message().c_str());
      return;
    }
    benchmark::DoNotOptimize(frames);
  }
  state.SetItemsProcessed(state.iterations() * kFrames);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

  const TempFolder folder;
  const Logs logs = WriteLogs(folder);
  std::cout << "logs: " << fs::file_size(logs.own) << " and " << fs::file_size(logs.shared)
            << " bytes\n";
  const std::string import_path = folder.File("import.sqlite");
  const std::string stats_path = folder.File("stats.sqlite");
  {
    auto opening = zarvo::Archive::Open(stats_path, zarvo::ArchiveAccess::kWrite);
    if (opening.error || !zarvo::ImportLog(*opening.archive, logs.own).Kept()) {
      std::cerr << "could not build the archive to sum up\n";
      return 1;
    }
  }

  benchmark::RegisterBenchmark("BM_ArchiveImport", BM_ArchiveImport, logs, import_path)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime()
      ->Iterations(2);
  benchmark::RegisterBenchmark("BM_ArchiveStats", BM_ArchiveStats, stats_path)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
  benchmark::RegisterBenchmark("BM_ArchiveFrames", BM_ArchiveFrames, stats_path)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
