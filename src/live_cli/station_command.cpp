/*
 * Runs the "station" subcommand, which takes only --config. It reads the settings, where a missing
 * file is an error, and requires exactly one of tnc and serial in [listen]. It makes the log
 * folder, fills DecodeOptions for recording, archiving, alerts and possibly sharing, and hands
 * them to RunLiveCommand. Settings with sharing problems do not stop the station; it then runs
 * without sharing. A limits.ini beside the settings file is used when it exists.
 */
#include "live_cli/station_command.h"

#include <filesystem>
#include <ostream>
#include <system_error>

#include "cli/decode_command.h"
#include "cli/subcommand_arguments.h"
#include "decoder/user_files.h"
#include "limits/limits_file.h"
#include "live_cli/live_dump.h"
#include "share/destination.h"
#include "share/station_settings.h"

namespace zarvo::cli {
namespace {

constexpr std::string_view kProgram = "zarvo-decode";

constexpr std::string_view kUsage =
    R"(Usage: zarvo-decode station [--config FILE]
Runs what an unattended station runs, from its station settings alone, until
SIGTERM (or SIGINT): it listens to the TNC that [listen] names, records every
packet into one log per UTC day, keeps every telemetry frame in the station
archive, shares the frames with the destinations the settings enable, and
tells the events [alerts] asks for to its command and web hook. Changes of a
channel's state are watched against limits.ini beside station.ini when there
is one. Every message is one line on standard error, for the journal; no
frame is printed. 'systemctl --user enable --now zarvo-station' runs it as a
service.

  [listen]
  tnc = HOST:PORT          a TNC's KISS TCP port (Direwolf: 127.0.0.1:8001)
  serial = DEVICE:SPEED    or a serial TNC (/dev/ttyUSB0:9600)
  record_dir = DIR         the folder of the logs (default
                           ~/.local/share/zarvo/logs), DIR/zarvo-YYYYMMDD.kss

  --config FILE   the station settings (default station.ini in
                  $XDG_CONFIG_HOME/zarvo, or in ~/.config/zarvo)
  -h, --help      print this help and exit

Exit status: 0 ended by SIGTERM or SIGINT; 1 a packet could not be recorded
or the log folder cannot be made; 2 wrong usage or station settings that
cannot be used (a service is not started again for it).
)";

// Prints the fault and a help hint, and returns kExitUsage (status 2).
int UsageFailure(std::ostream& err, std::string_view fault) {
  err << kProgram << " station: " << fault << "\nTry '" << kProgram << " station --help'.\n";
  return kExitUsage;
}

}  // namespace

int RunStationCommand(std::span<const std::string> args, std::ostream& out, std::ostream& err,
                      const HttpClientFactory& make_client, const Clock& clock) {
  // Stays empty unless --config is given, which selects the default settings path.
  std::string config;
  // Only "--config" takes a value, and `take_argument` answers false for every plain argument.
  const SubcommandRead read_args = ReadSubcommandArguments(
      args, {.takes = [](std::string_view option) { return option == "--config"; },
             .set_option = [&config](std::string_view,
                                     const std::string& value) -> std::optional<std::string> {
               // "--config=" or a trailing --config is a usage fault.
               if (value.empty()) return "--config needs a file";
               config = value;
               return std::nullopt;
             },
             .take_argument = [](const std::string&) { return false; }});
  if (read_args.fault) return UsageFailure(err, *read_args.fault);
  if (read_args.help) {
    out << kUsage << std::flush;
    return kExitSuccess;
  }

  const std::string path = config.empty() ? DefaultStationSettingsPath() : config;
  const StationSettingsRead read = ReadStationSettings(path, MissingStationSettings::kError);
  // Exits with 2, which the help text says keeps a service from being started again.
  if (read.error) {
    err << kProgram << ": " << *read.error << '\n';
    return kExitUsage;
  }
  const StationSettings::Listen& listen = read.settings.listen;
  if (listen.tnc.empty() == listen.serial.empty()) {
    err << kProgram << ": " << path
        << (listen.tnc.empty() ? " names no TNC: give tnc = HOST:PORT or serial = DEVICE:SPEED in "
                                 "[listen]"
                               : " names both a tnc and a serial TNC in [listen]: give one")
        << '\n';
    return kExitUsage;
  }

  DecodeOptions options;
  options.listen = listen.tnc;
  options.listen_serial = listen.serial;
  // The default is the "logs" folder under the user's data folder.
  options.record_dir =
      listen.record_dir.empty() ? UserFilePath(UserFolder::kData, "logs") : listen.record_dir;
  std::error_code error;
  // The error_code overload reports instead of throwing, and a folder that already exists is not
  // an error.
  std::filesystem::create_directories(options.record_dir, error);
  if (error) {
    err << kProgram << ": " << FileError{options.record_dir, "made", error.message()}.Message()
        << '\n';
    return kExitFileFailed;
  }
  options.archive_frames = true;
  // For example, settings that enable a destination but report a sharing problem run the station
  // with sharing off.
  options.share =
      SharingProblems(read.settings).empty() && !EnabledDestinations(read.settings).empty();
  options.config = path;
  options.alerts = true;
  // The limits kept beside the settings, when there are any.
  const std::string limits = (std::filesystem::path(path).parent_path() / "limits.ini").string();
  if (std::filesystem::exists(limits)) options.limits = limits;

  // One summary line goes to the journal before listening starts; an empty callsign is shown as
  // "without a callsign".
  err << kProgram << ": station "
      << (read.settings.callsign.empty() ? "without a callsign" : read.settings.callsign)
      << ": listening to " << (listen.tnc.empty() ? listen.serial : listen.tnc)
      << ", a log per day in " << options.record_dir
      << (options.share ? ", sharing" : ", not sharing") << '\n';
  // Frames are not printed; everything else goes through the live command with the given clock.
  return RunLiveCommand(options, out, err, make_client, {.clock = clock, .print_frames = false});
}

}  // namespace zarvo::cli
