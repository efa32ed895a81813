/*
 * Runs the "share" subcommand: it parses the options, reads the station settings, and stops with
 * usage status when they are refused or enable no destination. It then opens the archive, reports
 * or queues the backlog, and queues refused receptions again when asked. With --once it sends what
 * waits to each destination in turn over the open archive. Otherwise it closes the archive and
 * runs a Station, which is given only the archive path. It polls the settings file every two
 * seconds and swaps in a new Station when usable settings are read, until SIGINT or SIGTERM.
 */
#include "live_cli/share_command.h"

#include <pthread.h>
#include <signal.h>

#include <mutex>
#include <optional>
#include <ostream>

#include "archive/archive_path.h"
#include "archive/delivery_queue.h"
#include "cli/decode_command.h"
#include "share/destination.h"
#include "share/destination_lock.h"
#include "share/destination_sender.h"
#include "share/share_status.h"
#include "share/station_settings.h"
#include "station/settings_watch.h"
#include "station/station.h"
#include "station/station_queue.h"

namespace zarvo::cli {
namespace {

// Prefix of every message this command writes to `err`.
constexpr std::string_view kProgram = "zarvo-decode";

constexpr std::string_view kUsage =
    R"(Usage: zarvo-decode share [--archive FILE] [--config FILE] [--once] [--backlog]
                          [--retry-refused]
Shares the telemetry frames of the station archive with the destinations that
the station settings enable: the SiDS telemetry network (one request per
reception) and an InfluxDB 1.x database (in batches). What this station
received live while a destination was enabled waits for it in the archive and
is sent in the order it was archived; an answer that refuses a frame is kept
with it, and what could not be delivered is tried again later.

  --archive FILE  the archive (default ~/.local/share/zarvo/archive.sqlite)
  --config FILE   the station settings (default station.ini in
                  $XDG_CONFIG_HOME/zarvo, or in ~/.config/zarvo)
  --once          send what waits, then end; without it the program keeps
                  sending as frames arrive, until SIGINT or SIGTERM
  --backlog       also send what the archive holds that was never queued:
                  frames imported from logs, other stations' logs, and
                  receptions from before a destination was enabled
  --retry-refused queue again what the destinations refused, to be sent
                  with the rest
  -h, --help      print this help and exit

Exit status: 0 all that waited was delivered or refused; 1 a destination
could not be reached or refused the settings (what waits keeps waiting), or
the archive could not be used; 2 wrong usage or unusable station settings.
)";

// An empty `archive` or `config` means the default path is used; when the same option is given
// twice, the last one wins.
struct ShareOptions {
  std::string archive;
  std::string config;
  bool once = false;
  bool backlog = false;
  bool retry_refused = false;
  bool help = false;
};

// The file of `--name FILE` or `--name=FILE` at args[i] (moving i past it):
// nullopt for another argument, "" where the file is missing.
std::optional<std::string> FileOption(std::span<const std::string> args, std::size_t& i,
                                      std::string_view name) {
  const std::string& arg = args[i];
  // The bare form takes the next argument and advances `i`, so the caller's loop skips it; at the
  // end of `args` it returns "" and Parse reports the missing file.
  if (arg == name) return i + 1 < args.size() ? args[++i] : std::string();
  // Requiring '=' right after the name keeps "--archivex" from matching; "--archive=" yields ""
  // and is reported as needing a file.
  if (arg.starts_with(name) && arg.size() > name.size() && arg[name.size()] == '=') {
    return arg.substr(name.size() + 1);
  }
  return std::nullopt;
}

std::optional<ShareOptions> Parse(std::span<const std::string> args, std::ostream& err) {
  ShareOptions options;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Declared outside the chain so the assignment inside the else-if keeps the value of whichever
    // option matched first.
    std::optional<std::string> file;
    if (arg == "--once") {
      options.once = true;
    } else if (arg == "--backlog") {
      options.backlog = true;
    } else if (arg == "--retry-refused") {
      options.retry_refused = true;
    } else if (arg == "--help" || arg == "-h") {
      options.help = true;
    } else if ((file = FileOption(args, i, "--archive")) ||
               (file = FileOption(args, i, "--config"))) {
      // Both "--config" as the last argument and "--config=" arrive here empty.
      if (file->empty()) {
        err << kProgram << " share: " << arg << " needs a file\n";
        return std::nullopt;
      }
      (arg.starts_with("--archive") ? options.archive : options.config) = *file;
    } else {
      err << kProgram << " share: unknown argument '" << arg << "'\n";
      return std::nullopt;
    }
  }
  // Flags may come in any order; --help is acted on only after every argument has parsed, so an
  // unknown argument still fails first.
  return options;
}

// Returns kExitUsage, which the help text gives as status 2.
int UsageFailure(std::ostream& err) {
  err << "Try '" << kProgram << " share --help'.\n";
  return kExitUsage;
}

// Queues the backlog when asked, else tells of it: it is never sent unasked.
bool HandleBacklog(Archive& archive, const StationSettings& settings, bool send,
                   std::ostream& err) {
  // The backlogs are counted before anything is queued; on an error nothing is queued and the
  // caller exits with kExitFileFailed.
  const auto backlogs = BacklogsOf(archive, settings);
  if (backlogs.error) {
    err << kProgram << ": " << backlogs.error->Message() << '\n';
    return false;
  }
  // Queuing runs only with --backlog and only when some destination has a backlog.
  if (send && !backlogs.value.empty()) {
    if (const auto queued = QueueBacklogs(archive, settings); queued.error) {
      err << kProgram << ": " << queued.error->Message() << '\n';
      return false;
    }
  }
  // Reports the counts taken before queuing, as "queued" with --backlog, or otherwise as a hint
  // pointing to --backlog.
  for (const DestinationBacklog& backlog : backlogs.value) {
    err << kProgram << ": " << DestinationName(backlog.destination)
        << (send ? ": queued " : ": the archive holds ") << BacklogText(backlog.backlog)
        << (send ? "" : " that were never queued; --backlog sends them") << '\n';
  }
  return true;
}

// Queues again what the destinations refused.
bool HandleRefused(Archive& archive, const StationSettings& settings, std::ostream& err) {
  // Only reached with --retry-refused; `retried.value` is the number of receptions queued again.
  const auto retried = RetryRefused(archive, settings);
  if (retried.error) {
    err << kProgram << ": " << retried.error->Message() << '\n';
    return false;
  }
  err << kProgram << ": " << retried.value << " refused receptions queued again\n";
  return true;
}

// Sends what waits for each destination once; whether all of it was
// delivered or refused.
bool ShareOnce(Archive& archive, const StationSettings& settings,
               const HttpClientFactory& make_client, std::ostream& out, std::ostream& err) {
  // Cleared by a destination another program holds, or by a round that ends other than with
  // nothing waiting.
  bool all = true;
  // SendWaiting takes a stop flag; this one stays false, so each round runs until it ends by
  // itself.
  const std::atomic<bool> never_stop{false};
  for (const Destination destination : EnabledDestinations(settings)) {
    const std::string name(DestinationName(destination));
    // The lock is per archive path and destination key, so another program can share the same
    // archive with a different destination at the same time.
    const DestinationLock lock(archive.Path(), DestinationKey(destination));
    if (!lock.Held()) {
      err << kProgram << ": another program is sharing this archive with " << name
          << "; nothing was sent to it\n";
      all = false;
      continue;
    }
    // Each destination gets its own client from the factory.
    const auto client = make_client();
    DestinationSender sender(destination, settings, archive, *client);
    const RoundResult round = sender.SendWaiting(never_stop);
    if (!round.note.empty()) err << kProgram << ": " << round.note << '\n';
    // Read after the round, so "waiting" counts what is still left, not what waited before.
    const auto counts = DeliveryQueue(archive).Counts(DestinationKey(destination));
    out << name << ": " << round.delivered << " delivered, " << round.refused << " refused, "
        << counts.value.waiting << " waiting\n";
    // The lifetime refused total and the last refusal are printed only when this round refused
    // something.
    if (round.refused > 0) {
      out << name << ": " << counts.value.refused
          << " refused in all; the last: " << counts.value.last_refusal << '\n';
    }
    // For example, an unreachable destination that leaves frames waiting makes the result false,
    // and the command exits with kExitFileFailed.
    all = all && round.end == RoundEnd::kNothingWaiting;
  }
  return all;
}

// Shares as frames arrive until SIGINT or SIGTERM; the station's notes go
// to `err` as they change. Follows the settings file: mended settings take
// over at once (a paused destination is tried again); settings that cannot
// be used are told, and those in use stay.
void ShareUntilStopped(const std::string& archive_path, const std::string& config,
                       const StationSettings& settings, const HttpClientFactory& make_client,
                       std::ostream& err) {
  // Only these two signals end the loop below.
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGINT);
  sigaddset(&stop_signals, SIGTERM);
  // The station's threads inherit the mask, so the signal waits for sigtimedwait.
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);
  // `tell` is called both by this loop and from the Station's status callback, so the lock keeps
  // their lines whole; std::endl flushes each line at once.
  std::mutex err_mutex;
  const auto tell = [&](const std::string& note) {
    const std::lock_guard lock(err_mutex);
    err << kProgram << ": " << note << std::endl;
  };
  // Lives across Station restarts; `start` resets it so the new Station's notes are told again.
  NewStationNotes notes;
  // The lambdas capture locals by reference; the last Station is stopped before this function
  // returns.
  const auto start = [&](const StationSettings& in_use) {
    notes = NewStationNotes{};  // a new station tells its news anew
    return std::make_unique<Station>(StationOptions{.archive_path = archive_path,
                                                    .archive_live_frames = false,
                                                    .settings = in_use,
                                                    .share = true,
                                                    .make_client = make_client,
                                                    .archive_timing = {},
                                                    .share_timing = {}},
                                     [&](const StationStatus& status) {
                                       // Only the notes `notes.Of` yields for this status are
                                       // told.
                                       for (const std::string& note : notes.Of(status)) tell(note);
                                     });
  };
  std::unique_ptr<Station> station = start(settings);
  SettingsWatch watch(config);
  // sigtimedwait returns at the latest every two seconds so the settings file is checked; a stop
  // signal ends the wait at once.
  constexpr timespec kLookEvery{2, 0};
  while (true) {
    // On a timeout the result is -1, which falls through to the settings check.
    const int signal = sigtimedwait(&stop_signals, nullptr, &kLookEvery);
    if (signal == SIGINT || signal == SIGTERM) break;
    // Unchanged settings mean the current Station keeps running.
    if (!watch.Changed()) continue;
    const StationSettingsRead read = ReadStationSettings(config);
    for (const std::string& note : read.notes) tell(note);
    // A reread file that enables no destination is refused like any other refusal, so sharing
    // never silently stops.
    std::vector<std::string> refusals = SharingRefusals(read, config);
    if (refusals.empty() && EnabledDestinations(read.settings).empty()) {
      refusals.push_back(config + " enables no destination");
    }
    for (const std::string& refusal : refusals) tell(refusal);
    // On any refusal the running Station keeps the settings it already has.
    if (!refusals.empty()) {
      tell("sharing goes on with the settings read before");
      continue;
    }
    // The old Station is stopped before the new one starts, so two never share at once.
    station->Stop();
    station = start(read.settings);
    tell(config + " changed: sharing with the settings read anew");
  }
  // After a stop signal, the final sharing status is printed, or a default ShareStatus's text when
  // the Station reports none.
  station->Stop();
  tell(station->Status().sharing.value_or(ShareStatus{}).Text());
}

}  // namespace

// The steps run in order: arguments, help, settings, archive, backlog and refused, then sending.
// Usage faults return 2 before the archive is touched.
int RunShareCommand(std::span<const std::string> args, std::ostream& out, std::ostream& err,
                    const HttpClientFactory& make_client) {
  const auto options = Parse(args, err);
  if (!options) return UsageFailure(err);
  if (options->help) {
    out << kUsage << std::flush;
    return kExitSuccess;
  }
  const std::string config =
      options->config.empty() ? DefaultStationSettingsPath() : options->config;
  // Without --config, a missing default file reads as the defaults; a file named by --config must
  // exist.
  const StationSettingsRead read =
      ReadStationSettings(config, options->config.empty() ? MissingStationSettings::kDefaults
                                                          : MissingStationSettings::kError);
  for (const std::string& note : read.notes) err << kProgram << ": " << note << '\n';
  if (const auto refusals = SharingRefusals(read, config); !refusals.empty()) {
    for (const std::string& refusal : refusals) err << kProgram << ": " << refusal << '\n';
    return kExitUsage;
  }
  // Running with no enabled destination would do nothing, so it is treated as unusable settings
  // (status 2).
  if (EnabledDestinations(read.settings).empty()) {
    err << kProgram << ": " << config
        << " enables no destination: nothing is shared until [sids] or [influx] says "
           "enabled = yes\n";
    return kExitUsage;
  }

  const std::string archive_path =
      options->archive.empty() ? DefaultArchivePath() : options->archive;
  // --once opens with kWriteExisting; the continuous mode opens with kWrite.
  ArchiveOpening opening = Archive::Open(
      archive_path, options->once ? ArchiveAccess::kWriteExisting : ArchiveAccess::kWrite);
  if (opening.error) {
    err << kProgram << ": " << opening.error->Message() << '\n';
    return kExitFileFailed;
  }
  // The backlog is always counted and reported, even without --backlog; a failure here or in the
  // refused step exits 1 before anything is sent.
  if (!HandleBacklog(*opening.archive, read.settings, options->backlog, err) ||
      (options->retry_refused && !HandleRefused(*opening.archive, read.settings, err))) {
    return kExitFileFailed;
  }
  if (options->once) {
    const bool all = ShareOnce(*opening.archive, read.settings, make_client, out, err);
    out.flush();
    return all ? kExitSuccess : kExitFileFailed;
  }
  // Released so that only the Station, given just the path, holds the archive from here on.
  opening.archive.reset();
  ShareUntilStopped(archive_path, config, read.settings, make_client, err);
  // The continuous mode always ends with status 0 once a stop signal arrives.
  return kExitSuccess;
}

}  // namespace zarvo::cli
