// How fast the orbit model follows a satellite: a million states (position,
// look angles, the sun and the shadow, the sub-satellite point), the passes
// of 30 days over one station, and the same as `zarvo-decode orbit passes`
// finds and prints them from an archive.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "cli/orbit_command.h"
#include "orbit/passes.h"
#include "orbit/satellite_state.h"
#include "orbit/tle.h"

namespace {

using namespace std::chrono_literals;

zarvo::ElementSet Iss() {
  return *zarvo::ReadElementLines(
              "1 25544U 98067A   08264.51782528 -.00002182  00000-0 -11606-4 0  2927",
              "2 25544  51.6416 247.4627 0006703 130.5360 325.0288 15.72125391563537")
              .set;
}

const zarvo::GroundStation kStation{52.0, 4.37, 0};

void BM_OrbitTrack(benchmark::State& state) {
  const zarvo::ElementSet iss = Iss();
  const zarvo::SatelliteTracker tracker(iss, kStation);
  constexpr int kTimes = 1'000'000;
  for (auto _ : state) {
    int sunlit = 0;
    zarvo::UtcInstant time = iss.epoch;
    for (int i = 0; i < kTimes; ++i) {
      const zarvo::SatelliteStateResult result = tracker.StateAt(time);
      sunlit += result.state.sunlit;
      benchmark::DoNotOptimize(result.state.look.elevation_deg);
      time += 1s;
    }
    benchmark::DoNotOptimize(sunlit);
  }
  state.SetItemsProcessed(state.iterations() * kTimes);
}
BENCHMARK(BM_OrbitTrack)->Unit(benchmark::kMillisecond);

void BM_OrbitPasses30Days(benchmark::State& state) {
  const zarvo::ElementSet iss = Iss();
  const zarvo::Sgp4 orbit(iss);
  const zarvo::UtcSeconds from = std::chrono::floor<std::chrono::seconds>(iss.epoch);
  std::size_t passes = 0;
  for (auto _ : state) {
    const std::vector<zarvo::SatellitePass> found =
        zarvo::FindPasses(orbit, kStation, from, from + std::chrono::days{30});
    passes = found.size();
    benchmark::DoNotOptimize(found.data());
  }
  state.counters["passes"] = static_cast<double>(passes);
}
BENCHMARK(BM_OrbitPasses30Days)->Unit(benchmark::kMillisecond);

// The command end to end: settings and elements read, passes found, the
// receptions of each counted in an archive of one pass, the lines printed.
void BM_OrbitPassesCommand30Days(benchmark::State& state) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("zarvo-orbit-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const std::string archive = (folder / "archive.sqlite").string();
  const std::string config = (folder / "station.ini").string();
  std::ofstream(config) << "[station]\nlatitude = 49.73145\nlongitude = 8.95564\n";
  std::ostringstream ignored;
  const std::vector<std::string> add = {"elements", "--archive", archive,
                                        ZARVO_SOURCE_DIR "/examples/sample-elements.tle"};
  if (zarvo::cli::RunOrbitCommand(add, ignored, ignored) != 0) {
    state.SkipWithError("the example elements could not be kept");
    return;
  }
  const std::vector<std::string> passes = {"passes", "--archive",  archive, "--config",  config,
                                           "--from", "2017-05-07", "--to",  "2017-06-05"};
  std::size_t lines = 0;
  for (auto _ : state) {
    std::ostringstream out;
    std::ostringstream err;  // the elements grow old within the 30 days
    zarvo::cli::RunOrbitCommand(passes, out, err);
    lines = static_cast<std::size_t>(std::ranges::count(out.str(), '\n'));
  }
  state.counters["passes"] = static_cast<double>(lines);
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_OrbitPassesCommand30Days)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
