#pragma once

#include <iosfwd>
#include <memory>
#include <optional>
#include <string>

#include "cli/decode_options.h"
#include "decoder/dump_lines.h"
#include "decoder/frame_table.h"
#include "decoder/log_loader.h"
#include "live/live_reception.h"
#include "live/log_follower.h"

namespace zarvo::cli {

// The live modes of zarvo-decode: prints a line per telemetry frame as it
// arrives from a TNC (recording each packet first) or is appended to a log,
// and tells each change of state on `err`. Runs in the caller's event loop.
class LiveDump {
 public:
  LiveDump(const DecodeOptions& options, std::ostream& out, std::ostream& err,
           Clock clock = std::chrono::system_clock::now);
  ~LiveDump();

  // Begins to listen or follow; a usage error when the address given is none.
  std::optional<std::string> Start();
  // Ends reception; the log is on the disk when it returns.
  void Stop();
  long long PrintedCount() const { return sink_.PrintedCount(); }

 private:
  void StartStream();
  void Print(const QByteArray& bytes);
  void Note(const QString& text);

  const DecodeOptions& options_;
  std::ostream& out_;
  std::ostream& err_;
  Clock clock_;
  DumpSink sink_;
  // Frames go through the window's load path; the table keeps the first 1000.
  FrameTable table_;
  LogLoader loader_{table_};
  std::unique_ptr<LiveReception> reception_;
  std::unique_ptr<LogFollower> follower_;
};

// Runs a live mode until SIGINT or SIGTERM; returns the exit status.
int RunLiveCommand(const DecodeOptions& options, std::ostream& out, std::ostream& err);

}  // namespace zarvo::cli
