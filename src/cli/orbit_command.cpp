/*
 * Implements the orbit subcommands elements, passes and track; this parser rejects "update" as an
 * unknown command. RunOrbitCommand parses with ReadSubcommandArguments, using Takes to say which
 * options a subcommand accepts and SetOption to check and store their values, and then dispatches.
 * Elements stores element sets from files in an archive opened for writing. Passes and Track
 * compute through OpenOrbitSky and build tab-separated lines with AppendFixed and AppendAzimuth,
 * writing them to `out` at the end. A failed write to `out` turns the exit status into
 * kExitFileFailed.
 */
#include "cli/orbit_command.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <ostream>
#include <set>
#include <variant>
#include <vector>

#include "archive/archive_path.h"
#include "archive/orbit_store.h"
#include "cli/decode_command.h"
#include "cli/subcommand_arguments.h"
#include "decoder/utc_time.h"
#include "orbit/tle.h"
#include "sky/orbit_sky.h"

namespace zarvo::cli {
namespace {

constexpr std::string_view kProgram = "zarvo-decode";

constexpr std::string_view kUsage =
    R"(Usage: zarvo-decode orbit elements [--archive FILE] FILE...
  or:  zarvo-decode orbit update [--archive FILE] [--config FILE]
  or:  zarvo-decode orbit passes [--archive FILE] [--config FILE] [--from UTC]
                                 [--to UTC] [--min-elevation DEG]
  or:  zarvo-decode orbit track [--archive FILE] [--config FILE] --from UTC
                                --to UTC [--step SECONDS]
Computes where the satellite is from its orbital elements (two-line element
sets), which the station archive keeps, each of them: every time is computed
with the set whose epoch is nearest to it.

  elements     keep the element sets of each FILE (two- or three-line sets);
               a file with a set that does not read is refused whole, with
               the line and the reason; prints per file the sets read, how
               many were new, and of which satellite
  update       fetch the element sets at elements_url of [orbit] in the
               station settings, at most once every 12 hours, and keep them
  passes       one line per pass above the horizon at some time from --from
               to --to (default: from now for 24 hours), tab-separated: AOS,
               TCA and LOS (UTC, to the second), the greatest elevation and
               the azimuth at AOS and at LOS (degrees, one decimal), and the
               receptions the archive holds stamped from 2 minutes before AOS
               to 2 minutes after LOS
  track        one line per --step SECONDS (default 60) from --from to --to,
               both included, tab-separated: UTC, latitude and longitude of
               the point below the satellite (three decimals), its altitude
               (km, one decimal), elevation and azimuth from the station (two
               decimals), range (km, one decimal), sunlit or shadow

  --archive FILE  the archive (default $XDG_DATA_HOME/zarvo/archive.sqlite,
                  or ~/.local/share/zarvo/archive.sqlite)
  --config FILE   the station settings (default station.ini in
                  $XDG_CONFIG_HOME/zarvo, or in ~/.config/zarvo): the station
                  (latitude, longitude or locator, altitude in metres) and
                  the satellite (norad_id of [orbit], else of [sids]; needed
                  only when the archive keeps sets of several satellites)
  --from UTC, --to UTC
                  UTC is YYYY-MM-DD, YYYY-MM-DDTHH:MM:SS[Z] or
                  'YYYY-MM-DD HH:MM:SS'; a date for --to means the day's end
  --min-elevation DEG
                  list only passes that rise at least this high (default 0)
  -h, --help      print this help and exit

Times more than 14 days from their elements' epoch are computed anyway, with a
note that the positions may be off by kilometres. Angles are geometric,
without refraction.
Exit status: 0 success, 1 a file or the archive could not be used or there
are no elements to compute with, 2 wrong usage or unusable station settings.
)";

enum class Subcommand { kElements, kPasses, kTrack };

// `from` and `to` stay empty unless given. ParseArguments requires both for track, and Passes
// fills in its own defaults.
struct OrbitOptions {
  Subcommand subcommand = Subcommand::kPasses;
  OrbitFiles files;
  std::optional<UtcSeconds> from;
  std::optional<UtcSeconds> to;
  double min_elevation = 0;
  long long step_seconds = 60;
  std::vector<std::string> element_files;
  bool help = false;
};

struct Usage {
  std::string message;
};

// --archive is accepted by every subcommand. elements accepts nothing else; passes and track both
// accept --config, --from and --to; --min-elevation is for passes only and --step for track only.
// For example, "track --min-elevation 5" gets false here, and the reader reports "'track' takes no
// option '--min-elevation'".
bool Takes(Subcommand subcommand, std::string_view option) {
  if (option == "--archive") return true;
  if (subcommand == Subcommand::kElements) return false;
  if (option == "--config" || option == "--from" || option == "--to") return true;
  if (option == "--min-elevation") return subcommand == Subcommand::kPasses;
  if (option == "--step") return subcommand == Subcommand::kTrack;
  return false;
}

// The whole text must parse: "12x" and "" both fail. from_chars also refuses a leading '+' or
// whitespace.
template <class Number>
std::optional<Number> NumberOf(std::string_view text) {
  Number value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Only called for options that Takes accepted for this subcommand.
std::optional<std::string> SetOption(OrbitOptions& options, std::string_view option,
                                     const std::string& value) {
  if (option == "--archive" || option == "--config") {
    if (value.empty()) return std::string{std::string(option) + " needs a file"};
    (option == "--archive" ? options.files.archive : options.files.config) = value;
  } else if (option == "--from" || option == "--to") {
    std::optional<UtcSeconds> time = ParseUtcArgument(value);
    if (!time) {
      return std::string{std::string(option) +
                         " needs a UTC time: YYYY-MM-DD, YYYY-MM-DDTHH:MM:SS[Z] or "
                         "'YYYY-MM-DD HH:MM:SS', not '" +
                         value + "'"};
    }
    // A 10-character value is the date-only form, so --to moves 24 hours later to mean the end of
    // that day, as the usage text says.
    if (option == "--to" && value.size() == 10) *time += std::chrono::days{1};
    (option == "--from" ? options.from : options.to) = time;
  } else if (option == "--min-elevation") {
    const auto degrees = NumberOf<double>(value);
    if (!degrees || *degrees < 0 || *degrees > 90) {
      return std::string{"--min-elevation needs degrees from 0 to 90, not '" + value + "'"};
    }
    options.min_elevation = *degrees;
  } else if (option == "--step") {
    const auto seconds = NumberOf<long long>(value);
    // A step of at least 1 second is needed for Track's loop to advance.
    if (!seconds || *seconds < 1) {
      return std::string{"--step needs a whole number of seconds, 1 or more, not '" + value + "'"};
    }
    options.step_seconds = *seconds;
  }
  return std::nullopt;
}

// args[0] must be the subcommand word or a help option; later -h or --help anywhere is handled by
// ReadSubcommandArguments. Checks that need every option (files for elements, both times for
// track, their order) run after all arguments are read.
std::variant<OrbitOptions, Usage> ParseArguments(std::span<const std::string> args) {
  OrbitOptions options;
  if (args.empty()) return Usage{"orbit needs elements, update, passes or track"};
  if (args[0] == "--help" || args[0] == "-h") {
    options.help = true;
    return options;
  }
  if (args[0] == "elements") {
    options.subcommand = Subcommand::kElements;
  } else if (args[0] == "passes") {
    options.subcommand = Subcommand::kPasses;
  } else if (args[0] == "track") {
    options.subcommand = Subcommand::kTrack;
  } else {
    return Usage{"unknown orbit command '" + args[0] + "': elements, update, passes or track"};
  }
  const SubcommandRead read = ReadSubcommandArguments(
      args,
      {.takes = [&options](std::string_view option) { return Takes(options.subcommand, option); },
       .set_option = [&options](
                         std::string_view option,
                         const std::string& value) { return SetOption(options, option, value); },
       .take_argument =
           [&options](const std::string& arg) {
             // Plain arguments are taken only as element files; for the other subcommands they are
             // refused as unexpected.
             if (options.subcommand != Subcommand::kElements) return false;
             options.element_files.push_back(arg);
             return true;
           }});
  if (read.fault) return Usage{*read.fault};
  // A fault is returned before help is looked at, so "track --help --bogus" is a usage error.
  options.help = read.help;
  if (options.help) return options;
  if (options.subcommand == Subcommand::kElements && options.element_files.empty()) {
    return Usage{"elements needs a file of element sets"};
  }
  if (options.subcommand == Subcommand::kTrack && (!options.from || !options.to)) {
    return Usage{"track needs --from and --to"};
  }
  // Equal times are allowed; track then prints a single line.
  if (options.from && options.to && *options.from > *options.to) {
    return Usage{"--from is later than --to"};
  }
  return options;
}

int UsageFailure(std::ostream& err, std::string_view message) {
  err << kProgram << ": " << message << "\nTry '" << kProgram << " orbit --help'.\n";
  return kExitUsage;
}

// Writes `value` with exactly `decimals` digits after the point, using the C++ formatter rather
// than the locale.
void AppendFixed(double value, int decimals, std::string& out) {
  char text[32];
  out.append(
      text, std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals).ptr);
}

// An azimuth that rounds up to 360 is written as 0.
void AppendAzimuth(double degrees, int decimals, std::string& out) {
  // The azimuth is rounded before the wrap. For example, 359.96 with one decimal becomes 3599.6,
  // rounds to 3600, gives 360.0 and is written as 0.0.
  const double scale = std::pow(10.0, decimals);
  double rounded = std::round(degrees * scale) / scale;
  if (rounded >= 360) rounded -= 360;
  AppendFixed(rounded, decimals, out);
}

// Files are handled one by one. A file that does not read is skipped and the others still run,
// ending with exit 1. An archive error stops at once, leaving the sets of earlier files stored.
int Elements(const OrbitOptions& options, std::ostream& out, std::ostream& err, UtcSeconds now) {
  const std::string path =
      options.files.archive.empty() ? DefaultArchivePath() : options.files.archive;
  if (path.empty()) {
    err << kProgram << ": no archive: HOME and XDG_DATA_HOME are unset; give --archive FILE\n";
    return kExitFileFailed;
  }
  const ArchiveOpening opening = Archive::Open(path, ArchiveAccess::kWrite);
  if (opening.error) {
    err << kProgram << ": " << opening.error->Message() << '\n';
    return kExitFileFailed;
  }
  OrbitStore store(*opening.archive);
  bool failed = false;
  for (const std::string& file : options.element_files) {
    const ElementSetsRead read = ReadElementFile(file);
    if (read.error) {
      // A read failure names the file itself; a set that does not read does not.
      const bool names_file = read.error->starts_with(file);
      err << kProgram << ": " << (names_file ? "" : file + " ") << *read.error
          << (names_file ? "" : "; nothing of it was kept") << '\n';
      failed = true;
      continue;
    }
    std::vector<StoredElementSet> stored;
    std::vector<int> satellites;
    for (const ElementSet& set : read.sets) {
      stored.push_back(ToStored(set));
      satellites.push_back(set.catalogue_number);
    }
    // `added.value` counts the sets new to the archive, and `now` is handed to the store with
    // them.
    const ArchiveResult<int> added = store.AddElementSets(stored, now);
    if (added.error) {
      err << kProgram << ": " << added.error->Message() << '\n';
      return kExitFileFailed;
    }
    out << file << ": " << ElementCountsText(read.sets.size(), added.value, satellites) << '\n';
  }
  return failed ? kExitFileFailed : kExitSuccess;
}

// With no --from, passes start now; with no --to, they end 24 hours after the start.
int Passes(const OrbitOptions& options, std::ostream& out, std::ostream& err, UtcSeconds now) {
  OrbitSkyOpening opening = OpenOrbitSky(options.files, err);
  if (!opening.sky) return opening.exit_status;
  const UtcSeconds from = options.from.value_or(now);
  const UtcSeconds to = options.to.value_or(from + std::chrono::hours{24});
  // Happens only when --to is given without --from and is earlier than now, because ParseArguments
  // already refuses --from later than --to.
  if (to < from) return UsageFailure(err, "--to is earlier than --from, which is now by default");
  OrbitStore store(*opening.archive);
  std::string lines;
  for (const SatellitePass& pass : opening.sky->Passes(from, to)) {
    // A pass whose highest elevation equals --min-elevation is kept.
    if (pass.max_elevation_deg < options.min_elevation) continue;
    // Receptions are counted from 2 minutes before AOS to 2 minutes after LOS.
    const auto receptions = store.ReceptionsStamped(pass.aos - std::chrono::minutes{2},
                                                    pass.los + std::chrono::minutes{2});
    if (receptions.error) {
      err << kProgram << ": " << receptions.error->Message() << '\n';
      return kExitFileFailed;
    }
    lines.append(UtcIsoText(pass.aos)).push_back('\t');
    lines.append(UtcIsoText(pass.tca)).push_back('\t');
    lines.append(UtcIsoText(pass.los)).push_back('\t');
    AppendFixed(pass.max_elevation_deg, 1, lines);
    lines.push_back('\t');
    AppendAzimuth(pass.aos_azimuth_deg, 1, lines);
    lines.push_back('\t');
    AppendAzimuth(pass.los_azimuth_deg, 1, lines);
    lines.push_back('\t');
    lines.append(std::to_string(receptions.value)).push_back('\n');
  }
  // Lines are written only after every pass is done, so an archive error above prints no pass at
  // all.
  out << lines;
  return kExitSuccess;
}

// ParseArguments guarantees `from` and `to`. `to` is printed only when the steps land on it: from
// 0 s to 150 s with a 60 s step gives 0, 60 and 120.
int Track(const OrbitOptions& options, std::ostream& out, std::ostream& err) {
  OrbitSkyOpening opening = OpenOrbitSky(options.files, err);
  if (!opening.sky) return opening.exit_status;
  const std::chrono::seconds step{options.step_seconds};
  std::string lines;
  for (UtcSeconds time = *options.from; time <= *options.to; time += step) {
    const SatelliteStateResult result = opening.sky->StateAt(time);
    if (result.error != Sgp4Error::kNone) {
      // The lines already computed are written before the error, so the output runs up to the
      // first time the orbit could not be computed.
      out << lines;
      err << kProgram << ": the orbit cannot be computed at " << UtcIsoText(time) << ": "
          << Sgp4ErrorText(result.error) << '\n';
      return kExitFileFailed;
    }
    const SatelliteState& state = result.state;
    lines.append(UtcIsoText(time)).push_back('\t');
    AppendFixed(state.sub_point.latitude_deg, 3, lines);
    lines.push_back('\t');
    AppendFixed(state.sub_point.longitude_deg, 3, lines);
    lines.push_back('\t');
    AppendFixed(state.sub_point.altitude_km, 1, lines);
    lines.push_back('\t');
    AppendFixed(state.look.elevation_deg, 2, lines);
    lines.push_back('\t');
    AppendAzimuth(state.look.azimuth_deg, 2, lines);
    lines.push_back('\t');
    AppendFixed(state.look.range_km, 1, lines);
    lines.append(state.sunlit ? "\tsunlit\n" : "\tshadow\n");
    // Writing out every 64 KiB keeps memory bounded on long tracks with small steps.
    if (lines.size() >= 64 * 1024) {
      out << lines;
      lines.clear();
    }
  }
  out << lines;
  return kExitSuccess;
}

}  // namespace

// `distinct` counts each satellite once. With no sets read the "of satellite" part is left out;
// for example, 1 read and 0 added gives "1 element set read, 0 new". One or several distinct
// numbers choose "satellite" or "satellites", and CatalogueNumbersText writes the numbers.
std::string ElementCountsText(std::size_t read, int added, std::span<const int> satellites) {
  const std::size_t distinct = std::set<int>(satellites.begin(), satellites.end()).size();
  std::string text = std::to_string(read) +
                     (read == 1 ? " element set read, " : " element sets read, ") +
                     std::to_string(added) + " new";
  if (distinct == 0) return text;
  return text + (distinct == 1 ? ", of satellite " : ", of satellites ") +
         CatalogueNumbersText(satellites);
}

int RunOrbitCommand(std::span<const std::string> args, std::ostream& out, std::ostream& err,
                    const OrbitClock& now) {
  const auto parsed = ParseArguments(args);
  if (const auto* usage = std::get_if<Usage>(&parsed)) return UsageFailure(err, usage->message);
  const OrbitOptions& options = std::get<OrbitOptions>(parsed);
  if (options.help) {
    out << kUsage;
    return kExitSuccess;
  }
  // `now` is floored to whole seconds; only elements and passes use it.
  const UtcSeconds now_seconds = std::chrono::floor<std::chrono::seconds>(now());
  int status = kExitSuccess;
  switch (options.subcommand) {
    case Subcommand::kElements:
      status = Elements(options, out, err, now_seconds);
      break;
    case Subcommand::kPasses:
      status = Passes(options, out, err, now_seconds);
      break;
    case Subcommand::kTrack:
      status = Track(options, out, err);
      break;
  }
  // Even when the subcommand succeeded, a failed write to `out` returns kExitFileFailed; it also
  // replaces any other failure status.
  out.flush();
  if (!out) {
    err << kProgram << ": cannot write standard output\n";
    return kExitFileFailed;
  }
  return status;
}

std::string_view OrbitUsage() { return kUsage; }

}  // namespace zarvo::cli
