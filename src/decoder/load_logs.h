#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "decoder/file_error.h"
#include "decoder/log_loader.h"

namespace zarvo {

// What a load of one or more logs did, all told.
struct LoadResult {
  std::vector<std::string> paths;  // the logs of the load, in the order read
  std::vector<LogRead> reads;      // one for each log read, the failed one last
  long long telemetry_frames = 0;
  long long stamps = 0;
  long long not_kept = 0;
  std::optional<FileError> error;  // the log that ended the load
  bool stopped = false;            // the front end stopped it in the last log read

  // What the user should hear of the load: why it ended, or what the logs
  // held that they should know of (LogReadNotice of each, frames not kept).
  // "" when all went well.
  std::string Notice() const;
};

// What a front end hears while logs are read.
struct LoadProgress {
  std::function<void(const std::string& path)> reading;  // before each log
  std::function<void(const LogRead& read)> read;          // after each log read whole
  TelemetryObserver observer;                             // each telemetry frame
  ReadGoOn go_on;  // after each large block of a log; false stops the load
};

// The load of the window's Open command and of zarvo-decode: empties the
// table and reads the logs in name order (SortedLogFiles) into it, stopping
// at the first that cannot be read, or where the front end stops it. What
// was read stays in the table either way; `read` is told of logs read whole.
LoadResult LoadLogs(LogLoader& loader, std::vector<std::string> paths,
                    const LoadProgress& progress = {});

}  // namespace zarvo
