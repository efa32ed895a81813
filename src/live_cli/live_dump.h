#pragma once

#include <QObject>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>

#include "alerts/alert_settings.h"
#include "alerts/pass_alerts.h"
#include "cli/decode_options.h"
#include "decoder/dump_lines.h"
#include "decoder/frame_table.h"
#include "decoder/log_loader.h"
#include "limits/limits_source.h"
#include "live/limits_follower.h"
#include "live/live_alerts.h"
#include "live/live_session.h"
#include "share/share_service.h"
#include "share/station_settings.h"
#include "station/station.h"

namespace zarvo::cli {

// What a live mode runs with beside its options.
struct LiveSetup {
  // Each change of a channel's state against them is told on standard error;
  // the file is followed, each reading of it told there too.
  LimitsSource limits;
  // With --archive-frames, live frames are queued for the destinations it
  // enables; with --share, sent there by clients `make_client` makes.
  StationSettings station;
  HttpClientFactory make_client;
  Clock clock = std::chrono::system_clock::now;
  bool print_frames = true;  // a station keeps them to its logs and archive
  // With --alerts: the events to tell and where; the passes, when there are elements.
  std::optional<AlertSettings> alerts;
  PassPrediction predict;
};

// The live modes of zarvo-decode, a view of a LiveSession: prints a line per
// telemetry frame as it arrives and each of the session's notes on `err`.
class LiveDump {
 public:
  LiveDump(const DecodeOptions& options, std::ostream& out, std::ostream& err, LiveSetup setup);

  // Begins to listen or follow; the failure when it cannot.
  std::optional<LiveStartFailure> Start();
  // Ends reception; the log is on the disk when it returns.
  void Stop();
  long long PrintedCount() const { return sink_.PrintedCount(); }
  // --orbit: each line ends with the satellite's place at its stamp.
  void ShowPlaces(SatellitePlaceAt place_at) { sink_.ShowPlaces(std::move(place_at)); }
  bool RecordFailed() const { return session_.RecordFailed(); }

 private:
  void PrintStationNotes(const StationStatus& status);
  // The limits file read anew: the session and the alerts take what it sets.
  void TakeLimits(bool taken);
  // A line on `err` from any thread, printed in the event loop.
  void PrintLater(std::string line);

  std::ostream& out_;
  std::ostream& err_;
  DumpSink sink_;
  // Frames go through the window's load path; the table keeps the first 1000.
  FrameTable table_;
  LogLoader loader_{table_};
  QObject station_events_;  // the station's news, carried over to the event loop
  NewStationNotes station_notes_;
  std::unique_ptr<Station> station_;  // --archive-frames, --share
  LiveSession session_;
  std::unique_ptr<LiveAlerts> alerts_;  // --alerts
  LimitsFollower limits_;
};

// How a live mode is run beside its options.
struct LiveRun {
  Clock clock = std::chrono::system_clock::now;
  bool print_frames = true;
};

// Runs a live mode until SIGINT or SIGTERM; returns the exit status.
int RunLiveCommand(const DecodeOptions& options, std::ostream& out, std::ostream& err,
                   const HttpClientFactory& make_client, const LiveRun& run = {});

}  // namespace zarvo::cli
