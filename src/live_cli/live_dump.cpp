/*
 * Runs zarvo-decode's live modes on a Qt event loop. RunLiveCommand first reads the limits,
 * station settings, alerts and orbit, and stops with the usage status when a part that was asked
 * for cannot be used. It then builds a LiveDump, which wires a LiveSession to the printing sink,
 * the optional station archive and sharing, the alerts and a follower of the limits file. SIGINT
 * and SIGTERM write a byte to a socket pair whose read end quits the loop. Stop then winds down
 * the session, alerts and station before the exit status is chosen.
 */
#include "live_cli/live_dump.h"

#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QFile>
#include <QSocketNotifier>
#include <csignal>
#include <ostream>

#include "archive/archive_path.h"
#include "cli/decode_command.h"
#include "sky/orbit_sky.h"
#include "share/destination.h"

namespace zarvo::cli {
namespace {

constexpr std::string_view kProgram = "zarvo-decode";

// --follow takes precedence over the listening options, and without --listen the serial address is
// used. A followed log gets empty record fields.
LiveSource SourceOf(const DecodeOptions& options) {
  if (!options.follow.empty()) {
    return {.kind = LiveSource::Kind::kFollowedLog,
            .address = options.follow,
            .record_path = {},
            .record_dir = {}};
  }
  return {.kind = options.listen.empty() ? LiveSource::Kind::kSerial : LiveSource::Kind::kTcp,
          .address = options.listen.empty() ? options.listen_serial : options.listen,
          .record_path = options.record,
          .record_dir = options.record_dir};
}

// The alerts [alerts] asks for, each setting that cannot be used told on `err`.
AlertSettings AlertsOf(const StationSettings& settings, const std::string& path,
                       const DecodeOptions& options, std::ostream& err) {
  // Every problem is printed but none stops the run; the settings that were read are still
  // returned.
  AlertSettingsRead read = ReadAlertSettings(settings);
  for (const std::string& problem : read.problems) {
    err << kProgram << ": " << path << ": " << problem << '\n';
  }
  // Limit alerts stay enabled without --limits; they only draw this warning.
  if (options.limits.empty() && read.settings.Wants(AlertKind::kLimit)) {
    err << kProgram
        << ": no limit alerts without a limits file (--limits FILE; a station reads "
           "limits.ini beside its station.ini)\n";
  }
  return std::move(read.settings);
}

// The passes over the station, from the archive's element sets; none, told
// on `err`, without them: the other alerts go on.
PassPrediction PassPredictionFor(const OrbitFiles& files, std::ostream& err) {
  // Unlike --orbit in RunLiveCommand, a sky that cannot be opened does not end the run: an empty
  // PassPrediction is returned instead.
  OrbitSkyOpening opening = OpenOrbitSky(files, err);
  if (!opening.sky) {
    err << kProgram << ": no aos, los or missed_pass alerts without the orbit\n";
    return {};
  }
  // The shared_ptr lets the returned callable be copied while every copy uses one OrbitSky.
  auto sky = std::make_shared<OrbitSky>(std::move(*opening.sky));
  return [sky](UtcSeconds from, UtcSeconds to) { return sky->Passes(from, to); };
}

// The write end of the pipe that turns SIGINT and SIGTERM into an event.
int signal_pipe_write = -1;

// The handler writes one byte and nothing more; the event loop, not the handler, acts on it, and a
// failed write is dropped.
void OnSignal(int) {
  const char byte = 0;
  [[maybe_unused]] const ssize_t written = ::write(signal_pipe_write, &byte, 1);
}

}  // namespace

LiveDump::LiveDump(const DecodeOptions& options, std::ostream& out, std::ostream& err,
                   LiveSetup setup)
    : out_(out),
      err_(err),
      sink_(out, options.format),
      session_(SourceOf(options), loader_, setup.clock),
      limits_(std::move(setup.limits)) {
  session_.SetTableKeeps(TableKeeps::kFirstFrames);  // every frame is printed, none shown
  // Without print_frames no observer is set, so frames are only archived and alerted on.
  if (setup.print_frames) {
    session_.SetObserver([this](const TelemetryOutcome& frame) { sink_.Print(frame); });
  }
  // The session starts with the limits read before the loop; later readings arrive through
  // Reloaded.
  session_.SetLimits(limits_.Source().Limits());
  QObject::connect(&limits_, &LimitsFollower::Reloaded, &limits_,
                   [this](bool taken) { TakeLimits(taken); });
  if (options.archive_frames) {
    // An archive that cannot be used costs no frame: they are printed anyway.
    station_ = std::make_unique<Station>(
        StationOptions{
            .archive_path = options.archive.empty() ? DefaultArchivePath() : options.archive,
            .archive_live_frames = true,
            .settings = setup.station,
            .share = options.share,
            .make_client = setup.make_client,
            .archive_timing = {},
            .share_timing = {},
        },
        [this](const StationStatus& status) {
          // The status callback may come from another thread. Queuing it onto station_events_,
          // made on the loop's thread, makes PrintStationNotes run in the event loop.
          QMetaObject::invokeMethod(
              &station_events_, [this, status] { PrintStationNotes(status); },
              Qt::QueuedConnection);
        });
    // Frames the session takes are also written to the station's live archive.
    session_.ArchiveInto(station_->LiveArchive());
  }
  if (setup.alerts) {
    // The sender's notes go through PrintLater, so they are written in the event loop.
    auto sender = std::make_unique<AlertSender>(
        *setup.alerts, setup.make_client, [this](const std::string& note) { PrintLater(note); });
    alerts_ = std::make_unique<LiveAlerts>(
        session_, *setup.alerts, limits_.Source().Limits(), std::move(setup.predict),
        std::move(sender), setup.clock, [this](const AlertEvent& event) {
          // The journal's copy of what went out.
          err_ << kProgram << ": alert " << AlertKindName(event.kind) << ": " << event.text
               << std::endl;
        });
  }
  // The session is the context object, so these connections end when the session is destroyed.
  QObject::connect(&session_, &LiveSession::Note, &session_, [this](const QString& note) {
    err_ << kProgram << ": " << QFile::encodeName(note).toStdString() << std::endl;
  });
  QObject::connect(&session_, &LiveSession::LimitChanged, &session_,
                   [this](int, bool, const QString& text) {
                     err_ << kProgram << ": " << text.toStdString() << std::endl;
                   });
  QObject::connect(&session_, &LiveSession::Fed, &session_, [this] {
    sink_.Flush();
    out_.flush();  // a line per frame as it arrives, for a pipe as for a terminal
  });
}

std::optional<LiveStartFailure> LiveDump::Start() { return session_.Start(); }

void LiveDump::PrintLater(std::string line) {
  // The line is moved into the lambda, so it lives until the loop prints it.
  QMetaObject::invokeMethod(
      &station_events_,
      [this, line = std::move(line)] { err_ << kProgram << ": " << line << std::endl; },
      Qt::QueuedConnection);
}

void LiveDump::PrintStationNotes(const StationStatus& status) {
  // The sharing state reaches the alerts before station_notes_ picks the notes of this status to
  // print.
  if (alerts_ && status.sharing) alerts_->SharingChanged(*status.sharing);
  for (const std::string& note : station_notes_.Of(status)) {
    err_ << kProgram << ": " << note << std::endl;
  }
}

void LiveDump::TakeLimits(bool taken) {
  const LimitsSource& source = limits_.Source();
  // A refused reading leaves the limits already in force untouched and only reports the refusal.
  if (!taken) {
    err_ << kProgram << ": " << source.RefusalNote() << std::endl;
    return;
  }
  session_.SetLimits(source.Limits());
  if (alerts_) alerts_->SetLimits(source.Limits());
  err_ << kProgram << ": limits read anew from " << source.Path()
       << (source.Limits().Any() ? "" : ", which sets no limit") << std::endl;
}

// The session stops first so that no frame arrives while the alerts and station shut down.
void LiveDump::Stop() {
  session_.Stop();
  alerts_.reset();  // ends a delivery under way
  if (station_) {
    station_->Stop();
    // Called directly, not queued: the loop has already returned, so this final status is printed
    // at once.
    const StationStatus status = station_->Status();
    PrintStationNotes(status);
    if (status.sharing) err_ << kProgram << ": " << status.sharing->Text() << std::endl;
  }
  sink_.Flush();
  out_.flush();
}

int RunLiveCommand(const DecodeOptions& options, std::ostream& out, std::ostream& err,
                   const HttpClientFactory& make_client, const LiveRun& run) {
  // A limits file that cannot be used stops the program before it listens,
  // as it stops --check: running without the limits asked for would hide alarms.
  LimitsSource limits(options.limits, MissingLimitsFile::kError);
  // A false Read leaves its reason in Refusal, which is printed before exiting with the usage
  // status.
  if (!limits.Read()) {
    err << kProgram << ": " << *limits.Refusal() << '\n';
    return kExitUsage;
  }
  // A limits file that sets no limit is only warned about; the run goes on.
  if (!options.limits.empty() && !limits.Limits().Any()) {
    err << kProgram << ": " << options.limits << " sets no limit\n";
  }

  // What is queued for sharing follows the station settings; settings that
  // cannot be used stop --share before it listens, and only queue nothing
  // without it.
  StationSettings station;
  const std::string settings_path =
      options.config.empty() ? DefaultStationSettingsPath() : options.config;
  StationSettingsRead read;
  // Settings are read only when archiving or alerts use them. A missing default file gives
  // defaults, and a missing --config file gives an error.
  if (options.archive_frames || options.alerts) {
    read = ReadStationSettings(settings_path, options.config.empty()
                                                  ? MissingStationSettings::kDefaults
                                                  : MissingStationSettings::kError);
    for (const std::string& note : read.notes) err << kProgram << ": " << note << '\n';
  }
  // Alerts that cannot be told would hide alarms, as limits that cannot be read would.
  if (options.alerts && read.error) {
    err << kProgram << ": " << *read.error << '\n';
    return kExitUsage;
  }
  // AlertsOf runs only with --alerts; its problems are printed but do not stop the run.
  const std::optional<AlertSettings> alerts =
      options.alerts ? std::optional(AlertsOf(read.settings, settings_path, options, err))
                     : std::nullopt;
  if (options.archive_frames) {
    const std::vector<std::string> refusals = SharingRefusals(read, settings_path);
    for (const std::string& refusal : refusals) err << kProgram << ": " << refusal << '\n';
    // --share needs usable settings and at least one enabled destination. Archiving alone goes on
    // without sharing.
    if (options.share && (!refusals.empty() || EnabledDestinations(read.settings).empty())) {
      if (refusals.empty())
        err << kProgram << ": " << settings_path << " enables no destination to share with\n";
      return kExitUsage;
    }
    // With refusals the station keeps its default settings, so no frame is queued for sharing.
    if (refusals.empty()) {
      station = read.settings;
    } else {
      err << kProgram << ": no frame is queued for sharing\n";
    }
  }

  // Without elements the program stops before it listens, as zarvo-decode --dump does.
  std::optional<OrbitSky> sky;
  // With --orbit, a sky that cannot be opened ends the run with OpenOrbitSky's status before
  // anything listens.
  if (options.orbit) {
    OrbitSkyOpening opening = OpenOrbitSky({options.archive, options.config}, err);
    if (!opening.sky) return opening.exit_status;
    sky = std::move(opening.sky);
  }
  PassPrediction predict;
  // Passes are predicted only when a pass alert kind is wanted; this opens the orbit a second
  // time, apart from --orbit's sky.
  if (alerts && (alerts->Wants(AlertKind::kAos) || alerts->Wants(AlertKind::kLos) ||
                 alerts->Wants(AlertKind::kMissedPass))) {
    predict = PassPredictionFor({options.archive, options.config}, err);
  }

  // QCoreApplication keeps references to argc and argv, so both must outlive app; as locals of
  // this function they do.
  int argc = 1;
  char name[] = "zarvo-decode";
  char* argv[] = {name, nullptr};
  QCoreApplication app(argc, argv);

  int pipe_ends[2];
  // SOCK_CLOEXEC keeps both ends out of any child process.
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pipe_ends) != 0) {
    err << kProgram << ": cannot set up signal handling\n";
    return kExitFileFailed;
  }
  // Set before the handlers are installed, so a signal never writes to -1.
  signal_pipe_write = pipe_ends[1];
  QSocketNotifier stop_notifier(pipe_ends[0], QSocketNotifier::Read);
  // Any readable byte quits the loop; the byte itself is never read.
  QObject::connect(&stop_notifier, &QSocketNotifier::activated, &app, &QCoreApplication::quit);
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  ::sigaction(SIGINT, &action, nullptr);
  ::sigaction(SIGTERM, &action, nullptr);

  int status = kExitSuccess;
  {
    // The inner scope destroys LiveDump and its Qt objects while app still exists.
    LiveDump dump(options, out, err,
                  LiveSetup{.limits = std::move(limits),
                            .station = station,
                            .make_client = make_client,
                            .clock = run.clock,
                            .print_frames = run.print_frames,
                            .alerts = alerts,
                            .predict = std::move(predict)});
    // The lambda holds sky by reference; sky is declared before dump, so it outlives it.
    if (sky) dump.ShowPlaces([&sky](UtcSeconds time) { return sky->PlaceAt(time); });
    if (const auto failure = dump.Start()) {
      err << kProgram << ": " << failure->message << '\n';
      if (failure->usage) err << "Try '" << kProgram << " --help'.\n";
      status = failure->usage ? kExitUsage : kExitFileFailed;
    } else {
      app.exec();
      dump.Stop();
      // A record file that failed to write turns an otherwise clean run into a file failure.
      if (dump.RecordFailed()) status = kExitFileFailed;
    }
  }
  ::signal(SIGINT, SIG_DFL);
  ::signal(SIGTERM, SIG_DFL);
  ::close(pipe_ends[0]);
  ::close(pipe_ends[1]);
  // A failed standard output overrides any other status.
  if (!out) {
    err << kProgram << ": cannot write standard output\n";
    return kExitFileFailed;
  }
  return status;
}

}  // namespace zarvo::cli
