// How fast ReadKissFile turns a log into frames, and CheckLogs checks every
// frame of it against health limits, next to how fast the same file can
// merely be read. The logs are generated at start into a temporary
// folder and removed at exit.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "decoder/frame_table.h"
#include "decoder/log_loader.h"
#include "limits/health_limits.h"
#include "limits/limits_check.h"
#include "tools/sample_log.h"

namespace {

constexpr std::uint64_t kLargeLogBytes = 50'000'000;

// Paths an interrupted run removes, last first: the folder, then its logs.
// Plain arrays, since a signal handler may only unlink and rmdir.
constexpr std::size_t kMaxCleanUpPaths = 4;
char clean_up_paths[kMaxCleanUpPaths][4096];
volatile std::sig_atomic_t clean_up_count = 0;

extern "C" void CleanUpAndDie(int signal_number) {
  for (int i = clean_up_count - 1; i >= 0; --i) {
    if (::unlink(clean_up_paths[i]) != 0) ::rmdir(clean_up_paths[i]);
  }
  std::signal(signal_number, SIG_DFL);
  std::raise(signal_number);
}

// Holds the generated logs; gone at exit, and also after Ctrl-C or a kill,
// so that aborted runs leave no 50 MB files in the temporary folder.
class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zarvo-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
      std::perror("mkdtemp");
      std::exit(1);
    }
    path_ = pattern;
    RemoveOnSignal(path_);
    for (const int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
      std::signal(signal_number, CleanUpAndDie);
    }
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  ~TempFolder() { std::filesystem::remove_all(path_); }

  std::string File(const std::string& name) const {
    const std::string path = path_ / name;
    RemoveOnSignal(path);
    return path;
  }

 private:
  static void RemoveOnSignal(const std::string& path) {
    if (clean_up_count == kMaxCleanUpPaths || path.size() >= sizeof clean_up_paths[0]) return;
    std::memcpy(clean_up_paths[clean_up_count], path.c_str(), path.size() + 1);
    clean_up_count = clean_up_count + 1;
  }

  std::filesystem::path path_;
};

bool WriteLog(const std::filesystem::path& path, const zarvo::SampleLogOptions& options) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  const zarvo::SampleLogSummary summary = zarvo::WriteSampleLog(out, options);
  out.close();
  if (!out) {
    std::perror(path.c_str());
    return false;
  }
  std::cout << path.filename().string() << ": " << summary.bytes << " bytes, "
            << summary.telemetry_frames << " telemetry and " << summary.noise_frames
            << " noise frames\n";
  return true;
}

void DecodeLog(benchmark::State& state, const std::string& path) {
  zarvo::FrameTable table;
  zarvo::LogLoader loader(table);
  const auto size = static_cast<std::int64_t>(std::filesystem::file_size(path));
  zarvo::LogRead read;
  for (auto _ : state) {
    loader.StartLoad();
    read = loader.ReadKissFile(path);
    if (read.error) {
      state.SkipWithError(read.error->Message().c_str());
      return;
    }
    benchmark::DoNotOptimize(read.not_kept);
  }
  state.SetBytesProcessed(state.iterations() * size);
  state.counters["frames"] = static_cast<double>(read.telemetry_frames);
}

// A few limits of the kinds operators set; the sample passes cross some of
// them now and then, so lines are written as well.
zarvo::HealthLimits SomeLimits() {
  constexpr int kBattTemp1 = 1;
  constexpr int kBattVoltage = 3;
  constexpr int kAntennaDeploy = 10;
  constexpr int kMspCurrent = 27;
  zarvo::HealthLimits limits;
  limits.channels[kBattVoltage] = {
      .red_low = 6.0, .yellow_low = 6.6, .yellow_high = 8.2, .red_high = 8.4};
  limits.channels[kBattTemp1] = {.yellow_high = 30, .red_high = 40, .persistence = 3};
  limits.channels[kAntennaDeploy].red_words = {"ERR"};
  limits.channels[kMspCurrent] = {.yellow_high = 150};
  return limits;
}

// Discards what is written, as a check whose output goes to /dev/null.
class NullBuffer : public std::streambuf {
 protected:
  std::streamsize xsputn(const char*, std::streamsize count) override { return count; }
  int overflow(int c) override { return c; }
};

void CheckLimits(benchmark::State& state, const std::string& path) {
  const zarvo::HealthLimits limits = SomeLimits();
  const std::vector<std::string> paths = {path};
  NullBuffer null_buffer;
  std::ostream out(&null_buffer);
  const auto size = static_cast<std::int64_t>(std::filesystem::file_size(path));
  zarvo::CheckResult result;
  for (auto _ : state) {
    result = zarvo::CheckLogs(limits, paths, zarvo::CheckFormat::kTsv, out);
    if (result.LogUnread()) {
      state.SkipWithError(result.reads.back().error->Message().c_str());
      return;
    }
  }
  state.SetBytesProcessed(state.iterations() * size);
  state.SetItemsProcessed(state.iterations() * result.frames);
  state.counters["lines"] = static_cast<double>(result.yellow_lines + result.red_lines);
}

// The floor for any reader: one read of the whole file into memory.
void PlainRead(benchmark::State& state, const std::string& path) {
  const auto size = static_cast<std::size_t>(std::filesystem::file_size(path));
  std::vector<char> buffer(size);
  for (auto _ : state) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      state.SkipWithError("cannot open the log");
      return;
    }
    std::size_t done = 0;
    while (done < size) {
      const ssize_t count = ::read(fd, buffer.data() + done, size - done);
      if (count <= 0) break;
      done += static_cast<std::size_t>(count);
    }
    ::close(fd);
    benchmark::DoNotOptimize(buffer.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(size));
}

// Shows every run as usual and keeps the throughput of each for the ratio:
// the median where repetitions give one, else the single run.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  RatioReporter() : ConsoleReporter(::isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      const auto rate = run.counters.find("bytes_per_second");
      if (run.error_occurred || rate == run.counters.end()) continue;
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      if (run.run_type == Run::RT_Iteration || median) {
        bytes_per_second_[run.run_name.function_name] = rate->second.value;
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }

  double BytesPerSecond(const std::string& name) const {
    const auto found = bytes_per_second_.find(name);
    return found == bytes_per_second_.end() ? 0 : found->second;
  }

 private:
  std::map<std::string, double> bytes_per_second_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

  const TempFolder folder;
  zarvo::SampleLogOptions large;
  large.min_bytes = kLargeLogBytes;
  large.noise = true;
  const std::string large_log = folder.File("passes.kss");
  zarvo::SampleLogOptions window;
  window.frames = zarvo::FrameTable::kCapacity;
  window.noise = true;
  const std::string window_log = folder.File("pass1000.kss");
  if (!WriteLog(large_log, large) || !WriteLog(window_log, window)) return 1;

  // Wall-clock time: a large log is read ahead on a second thread, whose work
  // the calling thread's CPU time would leave out.
  benchmark::RegisterBenchmark("BM_ReadKissFile", DecodeLog, large_log)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
  benchmark::RegisterBenchmark("BM_CheckLimits", CheckLimits, large_log)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
  benchmark::RegisterBenchmark("BM_PlainRead", PlainRead, large_log)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
  benchmark::RegisterBenchmark("BM_Pass1000", DecodeLog, window_log)
      ->Unit(benchmark::kMicrosecond)
      ->UseRealTime();

  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  const double decode = reporter.BytesPerSecond("BM_ReadKissFile");
  const double plain = reporter.BytesPerSecond("BM_PlainRead");
  if (decode > 0 && plain > 0) {
    std::printf("ReadKissFile %.0f MB/s, plain read %.0f MB/s: %.2f of plain-read speed\n",
                decode / 1e6, plain / 1e6, decode / plain);
  }
  const double check = reporter.BytesPerSecond("BM_CheckLimits");
  if (check > 0 && plain > 0) {
    std::printf("CheckLogs %.0f MB/s: %.2f of plain-read speed\n", check / 1e6, check / plain);
  }
  return 0;
}
