/*
 * Runs the archive subcommands of the command line. RunArchiveCommand first parses the arguments
 * into ArchiveOptions, or into a Usage message that ends with status 2. It then opens the archive
 * with the access the subcommand needs and calls one function per subcommand. Parsing hands
 * ReadSubcommandArguments four callbacks: Takes decides which options a subcommand accepts,
 * SetOption checks and stores each option's value, and take_argument collects positional
 * arguments. Each subcommand's status passes through Finish, so a failed standard output turns
 * even a success into status 1.
 */
#include "cli/archive_command.h"

#include <unistd.h>

#include <charconv>
#include <iostream>
#include <optional>
#include <ostream>
#include <variant>
#include <vector>

#include "archive/archive.h"
#include "archive/archive_csv.h"
#include "archive/archive_import.h"
#include "archive/archive_path.h"
#include "archive/channel_stats.h"
#include "archive/pass_list.h"
#include "cli/subcommand_arguments.h"
#include "decoder/ascii_case.h"
#include "decoder/buffered_output.h"
#include "decoder/display_format.h"
#include "decoder/dump_lines.h"
#include "decoder/utc_time.h"
#include "sky/orbit_sky.h"

namespace zarvo::cli {
namespace {

constexpr std::string_view kProgram = "zarvo-decode";
// The exit statuses that the help text lists: 1 for a log or archive failure or damage, 2 for
// wrong usage.
constexpr int kSuccess = 0;
constexpr int kFileFailed = 1;
constexpr int kWrongUsage = 2;

constexpr std::string_view kUsage =
    R"(Usage: zarvo-decode archive import [--archive FILE] [--station CALL] LOG...
  or:  zarvo-decode archive passes [--archive FILE] [--config FILE] [--from UTC]
                                   [--to UTC] [--missed] [--min-elevation DEG]
  or:  zarvo-decode archive export [--archive FILE] [--config FILE] [--from UTC]
                                   [--to UTC] [--format csv|tsv|json|influx]
  or:  zarvo-decode archive stats [--archive FILE] [--config FILE] --channel NAME
                                  [--by pass|day] [--from UTC] [--to UTC]
  or:  zarvo-decode archive check [--archive FILE]
  or:  zarvo-decode archive backup [--archive FILE] FILE
  or:  zarvo-decode archive forget [--archive FILE] [--yes] --source LOG
  or:  zarvo-decode archive forget [--archive FILE] [--config FILE] [--yes]
                                   --pass START
Keeps every ZARVO telemetry frame read from a log, once per distinct payload,
with each reception of it (the station, its time stamp, the logs and TNCs it
was read from), in the station archive.

  import       archive the telemetry frames of each LOG, all of them, each log
               whole or not at all; prints per log the frames read, how many
               were new and how many receptions that added. A reception is one
               frame heard by one station in one second of its time stamp: a
               log imported again, a copy of it or the recording of frames
               archived live adds none, only its path to their sources. A
               reception whose stamp reads as no UTC counts by the stamp text.
  passes       one line per pass: number, start, end, frames, sources and the
               pass's greatest elevation in degrees (empty where no pass is
               predicted); tab-separated
  export       one line per frame in time order; csv (default) has the header
               utc,obc_time,pass and the 34 channel names, the values as the
               window shows them with a decimal point; tsv, json and influx are
               the lines of --dump, with the frame's time as the stamp
  stats        one line per pass or UTC day: start, frames, min, max and mean
               of the channel as the window shows it; tab-separated
  check        reads every page of the archive with SQLite's integrity check
               and tells what is damaged; status 1 when anything is
  backup       copies the archive as it stands to FILE, while other programs
               may go on writing it; FILE is replaced only once the copy is whole
  forget       takes out of the archive the receptions read from a log or TNC
               (--source, the path as given to import or as passes lists it)
               or those of the pass that begins at START (--pass, the start as
               passes prints it), and the frames left without a reception; a
               reception also read from another source stays, with that one.
               Tells what would go and asks first, on the terminal; all or
               nothing. A reception that was shared is kept in mind: read
               again, it is not shared again

  --archive FILE  the archive (default $XDG_DATA_HOME/zarvo/archive.sqlite,
                  or ~/.local/share/zarvo/archive.sqlite), made on first import
  --station CALL  the logs are another station's, CALL its callsign (letters,
                  digits, '/' and '-', up to 16); without it they are this
                  station's
  --config FILE   the station settings, for the station's place and the
                  satellite (default station.ini in $XDG_CONFIG_HOME/zarvo, or
                  in ~/.config/zarvo)
  --missed        passes also lists the predicted passes no frame was heard
                  in, with 0 frames, from the predicted rising to the setting
  --min-elevation DEG  the missed passes listed rise this high at least
                  (default 0)
  --from UTC      frames from this time on
  --to UTC        frames up to this time, the whole day for a date
                  UTC is YYYY-MM-DD, YYYY-MM-DDTHH:MM:SS or 'YYYY-MM-DD HH:MM:SS'
  --channel NAME  a channel name of the CSV header, in any case ('Batt Voltage')
  --by pass|day   how stats groups the frames (default pass)
  --header        passes and stats: a first line naming the columns, with units
  --source LOG    forget: the log (or TNC) whose receptions go
  --pass START    forget: the pass that begins at START (UTC) goes
  --yes           forget: take them out without asking, as a script needs
  -h, --help      print this help and exit

A frame's time is its earliest reception's time stamp, or its on-board clock
where no stamp reads as UTC; passes are numbered from 1 within the output.
Where the archive keeps orbital elements (zarvo-decode orbit elements) and
station.ini places the station, a pass is a predicted pass: a frame belongs to
the pass whose rising 2 minutes early to setting 2 minutes late holds its time.
Frames outside every predicted pass, and all frames without elements, are cut
into passes where they are more than 20 minutes apart.
A write that finds the archive damaged stops at once: restore a backup, or
recover the archive with sqlite3's .recover.
Exit status: 0 success, 1 a log or the archive could not be read or written,
or the archive is damaged, 2 wrong usage.
)";

enum class Subcommand { kImport, kPasses, kExport, kStats, kCheck, kBackup, kForget };

// Filled by ParseArguments. A field counts only for the subcommands that Takes lets set it. A
// channel of -1 means none was given, which stats rejects.
struct ArchiveOptions {
  Subcommand subcommand = Subcommand::kImport;
  std::string archive;
  TimeRange range;
  std::optional<DumpFormat> format;  // none: csv
  int channel = -1;
  StatsGrouping grouping = StatsGrouping::kPass;
  std::string config;  // station.ini; empty: the default
  bool missed = false;
  double min_elevation = 0;
  std::vector<std::string> logs;
  std::string backup;   // the file backup writes
  std::string station;  // import: "" this station's logs; else another's callsign
  bool header = false;  // passes and stats: a first line naming the columns
  ForgetRequest forget;
  bool help = false;
};

// Returned by ParseArguments instead of options; UsageFailure prints it.
struct Usage {
  std::string message;
};

int UsageFailure(std::ostream& err, std::string_view message) {
  // Every usage failure ends by pointing to the archive help and returns status 2.
  err << kProgram << ": " << message << "\nTry '" << kProgram << " archive --help'.\n";
  return kWrongUsage;
}

int FileFailure(std::ostream& err, const FileError& error) {
  err << kProgram << ": " << error.Message() << '\n';
  return kFileFailed;
}

// Lines cut short by a full disk or a closed standard output fail the
// command, as they fail --dump.
int Finish(int status, std::ostream& out, std::ostream& err) {
  // A reported output failure replaces the subcommand's own status, success included.
  if (const auto failure = StandardOutputFailure(out)) {
    err << kProgram << ": " << *failure << '\n';
    return kFileFailed;
  }
  return status;
}

std::optional<Subcommand> SubcommandNamed(std::string_view name) {
  if (name == "import") return Subcommand::kImport;
  if (name == "passes") return Subcommand::kPasses;
  if (name == "export") return Subcommand::kExport;
  if (name == "stats") return Subcommand::kStats;
  if (name == "check") return Subcommand::kCheck;
  if (name == "backup") return Subcommand::kBackup;
  if (name == "forget") return Subcommand::kForget;
  return std::nullopt;
}

std::optional<int> ChannelNamed(std::string_view name) {
  for (const Channel& channel : kChannels) {
    // Names match regardless of ASCII case, and the first matching channel wins.
    if (EqualsIgnoringAsciiCase(channel.name, name)) return channel.number;
  }
  return std::nullopt;
}

std::optional<double> ReadDegrees(const std::string& text) {
  double degrees = 0;
  const char* end = text.data() + text.size();
  const auto [at, error] = std::from_chars(text.data(), end, degrees);
  // Rejects empty text, text that does not parse, trailing characters such as "45deg", and values
  // outside 0 to 90. The negated comparison also rejects NaN, which from_chars can read. For
  // example, "45.5" gives 45.5 and "91" gives nullopt.
  if (text.empty() || error != std::errc{} || at != end || !(degrees >= 0 && degrees <= 90)) {
    return std::nullopt;
  }
  return degrees;
}

bool ShowsNumbers(int channel) {
  // Only channels shown as two decimals or as whole numbers have numeric statistics.
  const DisplayKind kind = kChannels[channel].display;
  return kind == DisplayKind::kTwoDecimals || kind == DisplayKind::kWholeNumber;
}

// Which options each subcommand takes.
bool Takes(Subcommand subcommand, std::string_view option) {
  // Every subcommand takes --archive, check and backup included; any option not listed here is
  // taken by none.
  if (option == "--archive") return true;
  if (option == "--from" || option == "--to") {
    return subcommand == Subcommand::kPasses || subcommand == Subcommand::kExport ||
           subcommand == Subcommand::kStats;
  }
  if (option == "--config") {
    return subcommand == Subcommand::kPasses || subcommand == Subcommand::kExport ||
           subcommand == Subcommand::kStats || subcommand == Subcommand::kForget;
  }
  if (option == "--source" || option == "--pass" || option == "--yes") {
    return subcommand == Subcommand::kForget;
  }
  if (option == "--missed" || option == "--min-elevation") {
    return subcommand == Subcommand::kPasses;
  }
  if (option == "--header") {
    return subcommand == Subcommand::kPasses || subcommand == Subcommand::kStats;
  }
  if (option == "--format") return subcommand == Subcommand::kExport;
  if (option == "--station") return subcommand == Subcommand::kImport;
  if (option == "--channel" || option == "--by") return subcommand == Subcommand::kStats;
  return false;
}

std::optional<std::string> SetOption(ArchiveOptions& options, std::string_view option,
                                     const std::string& value) {
  // Built only when a time fails to parse; shared by --from, --to and --pass.
  const auto time_usage = [&] {
    return std::string{
        std::string(option) +
        " needs a UTC time: YYYY-MM-DD, YYYY-MM-DDTHH:MM:SS or 'YYYY-MM-DD HH:MM:SS', "
        "not '" +
        value + "'"};
  };
  if (option == "--archive") {
    if (value.empty()) return std::string{"--archive needs a file"};
    options.archive = value;
  } else if (option == "--from") {
    options.range.from = ParseUtcArgument(value);
    if (!options.range.from) return time_usage();
  } else if (option == "--to") {
    const auto to = ParseUtcArgument(value);
    if (!to) return time_usage();
    // The range leaves its end out: a date takes in the whole day, a time its second.
    options.range.to = *to + (value.size() == 10 ? std::chrono::seconds{std::chrono::days{1}}
                                                 : std::chrono::seconds{1});
  } else if (option == "--config") {
    if (value.empty()) return std::string{"--config needs a file"};
    options.config = value;
  } else if (option == "--missed") {
    options.missed = true;
  } else if (option == "--header") {
    options.header = true;
  } else if (option == "--yes") {
    options.forget.yes = true;
  } else if (option == "--source") {
    if (value.empty()) return std::string{"--source needs a log or TNC"};
    options.forget.source = value;
  } else if (option == "--pass") {
    options.forget.pass_start = ParseUtcArgument(value);
    if (!options.forget.pass_start) return time_usage();
  } else if (option == "--min-elevation") {
    const std::optional<double> degrees = ReadDegrees(value);
    if (!degrees)
      return std::string{"--min-elevation needs degrees from 0 to 90, not '" + value + "'"};
    options.min_elevation = *degrees;
  } else if (option == "--format") {
    if (value == "csv") {
      // csv is the empty format, so a later --format csv overrides an earlier --format tsv.
      options.format.reset();
    } else if (value == "tsv") {
      options.format = DumpFormat::kTsv;
    } else if (value == "json") {
      options.format = DumpFormat::kJson;
    } else if (value == "influx") {
      options.format = DumpFormat::kInflux;
    } else {
      return std::string{"--format needs csv, tsv, json or influx, not '" + value + "'"};
    }
  } else if (option == "--station") {
    StationCallsign station = ReadStationCallsign(value);
    // A non-empty problem means the callsign was refused; the stored callsign is used only when
    // there is none.
    if (!station.problem.empty()) return std::string{"--station: " + station.problem};
    options.station = std::move(station.callsign);
  } else if (option == "--channel") {
    const auto channel = ChannelNamed(value);
    if (!channel) {
      return std::string{"unknown channel '" + value +
                         "': give a name of the CSV header, such as 'Batt Voltage'"};
    }
    // Word-valued channels are refused here, so Stats only ever gets channels with numbers.
    if (!ShowsNumbers(*channel)) {
      return std::string{"channel '" + std::string(kChannels[*channel].name) +
                         "' shows words, not numbers: it has no statistics"};
    }
    options.channel = *channel;
  } else if (option == "--by") {
    if (value == "pass") {
      options.grouping = StatsGrouping::kPass;
    } else if (value == "day") {
      options.grouping = StatsGrouping::kDay;
    } else {
      return std::string{"--by needs pass or day, not '" + value + "'"};
    }
  }
  return std::nullopt;
}

// Checks in order: help or the subcommand name first, then the options, then what the subcommand
// requires. Help given after the subcommand skips the requirement checks.
std::variant<ArchiveOptions, Usage> ParseArguments(std::span<const std::string> args) {
  ArchiveOptions options;
  if (args.empty()) {
    return Usage{"archive needs import, passes, export, stats, check, backup or forget"};
  }
  if (args[0] == "--help" || args[0] == "-h") {
    options.help = true;
    return options;
  }
  const auto subcommand = SubcommandNamed(args[0]);
  if (!subcommand) {
    return Usage{"unknown archive command '" + args[0] +
                 "': import, passes, export, stats, check, backup or forget"};
  }
  options.subcommand = *subcommand;
  const SubcommandRead read = ReadSubcommandArguments(
      args,
      {.takes = [&options](std::string_view option) { return Takes(options.subcommand, option); },
       .is_flag =
           [](std::string_view option) {
             // These three take no value; every other option needs one.
             return option == "--missed" || option == "--header" || option == "--yes";
           },
       .set_option = [&options](
                         std::string_view option,
                         const std::string& value) { return SetOption(options, option, value); },
       .take_argument =
           [&options](const std::string& arg) {
             // Import takes any number of logs. Backup takes exactly one non-empty file. For any
             // other subcommand, a second file or an empty one, the argument is refused with
             // false.
             if (options.subcommand == Subcommand::kImport) {
               options.logs.push_back(arg);
               return true;
             }
             if (options.subcommand == Subcommand::kBackup && options.backup.empty() &&
                 !arg.empty()) {
               options.backup = arg;
               return true;
             }
             return false;
           }});
  if (read.fault) return Usage{*read.fault};
  options.help = read.help;
  if (options.help) return options;
  if (options.subcommand == Subcommand::kImport && options.logs.empty()) {
    return Usage{"import needs a log file"};
  }
  if (options.subcommand == Subcommand::kBackup && options.backup.empty()) {
    return Usage{"backup needs the file to write"};
  }
  if (options.subcommand == Subcommand::kForget &&
      !!options.forget.source == !!options.forget.pass_start) {
    return Usage{"forget needs either --source LOG or --pass START"};
  }
  if (options.subcommand == Subcommand::kStats && options.channel < 0) {
    return Usage{"stats needs --channel NAME"};
  }
  // --to has already been moved past its day or second, so giving the same date or time to both
  // options passes this check.
  if (options.range.from && options.range.to && *options.range.from >= *options.range.to) {
    return Usage{"--from is later than --to"};
  }
  return options;
}

std::string Counts(const WriteCounts& counts) {
  std::string text = std::to_string(counts.frames) + " frames read, " +
                     std::to_string(counts.new_frames) + " new, " +
                     std::to_string(counts.new_receptions) + " receptions added";
  // The not-archived note appears only when some frames had no hex payload.
  if (counts.not_archived > 0) {
    text += ", " + std::to_string(counts.not_archived) + " not archived (no hex payload)";
  }
  return text;
}

// A text inside a tab-separated line: no tab or line break of its own.
std::string OnOneField(std::string text) {
  for (char& c : text) {
    // Each such character becomes a space, so the field keeps its length and the line keeps its
    // columns.
    if (c == '\t' || c == '\r' || c == '\n') c = ' ';
  }
  return text;
}

int Import(Archive& archive, const ArchiveOptions& options, std::ostream& out, std::ostream& err) {
  // Only a person watching a terminal wants to see a long import move.
  const bool show_progress = &err == &std::cerr && ::isatty(STDERR_FILENO) == 1;
  WriteCounts total;
  bool failed = false;
  for (const std::string& log : options.logs) {
    bool progress_shown = false;
    ImportControl control;
    if (show_progress) {
      control.progress = [&](long long frames_read) {
        // Reports once every 1 << 17 = 131072 frames, so a long import redraws the line rarely.
        if (frames_read % (1 << 17) != 0) return;
        err << '\r' << log << ": " << frames_read << " frames read" << std::flush;
        progress_shown = true;
      };
    }
    const LogImport import = ImportLog(archive, log, control, options.station);
    // Carriage return plus the erase-line escape clears the progress text before the log's result
    // is printed.
    if (progress_shown) err << "\r\033[K" << std::flush;
    // An archive failure stops the whole command at once, leaving the remaining logs untried. A
    // log that cannot be read only marks the status as 1, and the other logs still go in.
    if (import.archive_error) return FileFailure(err, *import.archive_error);
    if (import.read.error) {
      FileFailure(err, *import.read.error);
      failed = true;
      continue;
    }
    if (const std::string notice = LogReadNotice(import.read); !notice.empty()) {
      err << kProgram << ": " << notice << '\n';
    }
    out << log << ": " << Counts(import.counts) << '\n';
    // The total sums only the logs that were read.
    total += import.counts;
  }
  out << "total: " << Counts(total) << '\n';
  return failed ? kFileFailed : kSuccess;
}

int Passes(const Archive& archive, const ArchiveOptions& options, const PassRule& rule,
           std::ostream& out, std::ostream& err) {
  auto passes = archive.Passes(options.range, rule);
  if (passes.error) return FileFailure(err, *passes.error);
  if (options.missed) {
    // Missed passes are predicted with the same rule and range as the archived ones.
    passes.value =
        WithMissedPasses(std::move(passes.value), rule, options.range, options.min_elevation);
  }
  if (options.header) {
    out << "pass\tstart (UTC)\tend (UTC)\tframes\tsources\tgreatest elevation (°)\n";
  }
  for (const Pass& pass : passes.value) {
    std::string sources;
    for (const std::string& source : pass.sources) {
      if (!sources.empty()) sources += ", ";
      sources += OnOneField(source);
    }
    // Sources are joined with ", ". The elevation column is empty where no pass was predicted, so
    // every line keeps six fields.
    out << pass.number << '\t' << UtcIsoText(pass.start) << '\t' << UtcIsoText(pass.end) << '\t'
        << pass.frames << '\t' << sources << '\t'
        << (pass.max_elevation ? FormatDegrees(*pass.max_elevation) : "") << '\n';
  }
  return kSuccess;
}

int Export(const Archive& archive, const ArchiveOptions& options, const PassRule& rule,
           std::ostream& out, std::ostream& err) {
  // Lines build up in lines.Text() and go out when the buffer fills. The final Flush runs even
  // after an error, so the lines written before it are kept.
  BufferedOutput lines(out);
  std::optional<FileError> error;
  if (!options.format) {
    const ArchiveCsvWriter writer;
    lines.Text() += ArchiveCsvHeader();
    // Only csv takes the pass rule, for its pass column; the dump formats carry no pass.
    error = archive.ForEachFrame(
        options.range,
        [&](const ArchivedFrame& frame) {
          writer.Append(frame, lines.Text());
          lines.FlushIfFull();
        },
        rule);
  } else {
    DumpLineWriter writer(*options.format);
    long long line_number = 0;
    error = archive.ForEachFrame(options.range, [&](const ArchivedFrame& frame) {
      // A frame with no UTC time gets an empty stamp; line numbers count from 1.
      const std::string stamp = frame.utc ? UtcStampText(*frame.utc) : std::string();
      writer.Append(++line_number, stamp, frame.raw_bytes, lines.Text());
      lines.FlushIfFull();
    });
  }
  lines.Flush();
  if (error) return FileFailure(err, *error);
  return kSuccess;
}

int Stats(const Archive& archive, const ArchiveOptions& options, const PassRule& rule,
          std::ostream& out, std::ostream& err) {
  const auto stats =
      ChannelStatsOf(archive, options.channel, options.grouping, options.range, rule);
  if (stats.error) return FileFailure(err, *stats.error);
  if (options.header) {
    const std::string_view unit = kChannels[options.channel].unit;
    // An empty unit leaves the column names bare.
    const std::string in_unit = unit.empty() ? "" : " (" + std::string(unit) + ")";
    out << (options.grouping == StatsGrouping::kPass ? "pass start (UTC)" : "day (UTC)")
        << "\tframes\tmin" << in_unit << "\tmax" << in_unit << "\tmean" << in_unit << '\n';
  }
  for (const ChannelStats& group : stats.value) {
    // min and max are shown as the channel shows them, but the mean always has two decimals, since
    // an average of whole numbers need not be whole.
    out << UtcIsoText(group.start) << '\t' << group.frames << '\t'
        << FormatChannelValue(options.channel, group.min) << '\t'
        << FormatChannelValue(options.channel, group.max) << '\t'
        << FormatValue(DisplayKind::kTwoDecimals, group.mean) << '\n';
  }
  return kSuccess;
}

int Check(const Archive& archive, std::ostream& out, std::ostream& err) {
  const auto damage = archive.Damage();
  if (damage.error) return FileFailure(err, *damage.error);
  // Finding no damage is the only success; each problem found goes to out, the advice goes once to
  // err, and the status is 1.
  if (damage.value.empty()) {
    out << archive.Path() << ": no damage found\n";
    return kSuccess;
  }
  for (const std::string& problem : damage.value) out << archive.Path() << ": " << problem << '\n';
  err << kProgram << ": " << archive.Path() << ": " << kArchiveDamageAdvice << '\n';
  return kFileFailed;
}

int Backup(const Archive& archive, const ArchiveOptions& options, std::ostream& out,
           std::ostream& err) {
  // BackUpTo gives an error or nothing; the line on out is printed only after a finished copy.
  if (const auto error = archive.BackUpTo(options.backup)) return FileFailure(err, *error);
  out << options.backup << ": a copy of " << archive.Path() << '\n';
  return kSuccess;
}

}  // namespace

int RunArchiveCommand(std::span<const std::string> args, std::ostream& out, std::ostream& err,
                      const ArchiveClock& now, const ArchiveQuestion& ask) {
  auto parsed = ParseArguments(args);
  if (const auto* usage = std::get_if<Usage>(&parsed)) return UsageFailure(err, usage->message);
  const ArchiveOptions& options = std::get<ArchiveOptions>(parsed);
  if (options.help) {
    out << kUsage;
    return kSuccess;
  }

  // DefaultArchivePath gives an empty path when neither HOME nor XDG_DATA_HOME is set, which is
  // reported rather than opened.
  const std::string path = options.archive.empty() ? DefaultArchivePath() : options.archive;
  if (path.empty()) {
    err << kProgram << ": no archive: HOME and XDG_DATA_HOME are unset; give --archive FILE\n";
    return kFileFailed;
  }
  // Only import may create the archive; forget writes to an existing one, and every other
  // subcommand only reads.
  const ArchiveOpening opening = Archive::Open(
      path, options.subcommand == Subcommand::kImport   ? ArchiveAccess::kWrite
            : options.subcommand == Subcommand::kForget ? ArchiveAccess::kWriteExisting
                                                        : ArchiveAccess::kRead);
  if (opening.error) return FileFailure(err, *opening.error);
  Archive& archive = *opening.archive;
  // Built only when a subcommand calls it, so import, check and backup never read the station
  // settings. The clock is floored to whole seconds.
  const auto rule = [&] {
    return PassRuleFor(archive, options.config, options.range,
                       std::chrono::floor<std::chrono::seconds>(now()), err);
  };
  switch (options.subcommand) {
    case Subcommand::kImport:
      return Finish(Import(archive, options, out, err), out, err);
    case Subcommand::kPasses:
      return Finish(Passes(archive, options, rule(), out, err), out, err);
    case Subcommand::kExport:
      return Finish(Export(archive, options, rule(), out, err), out, err);
    case Subcommand::kStats:
      return Finish(Stats(archive, options, rule(), out, err), out, err);
    case Subcommand::kCheck:
      return Finish(Check(archive, out, err), out, err);
    case Subcommand::kBackup:
      return Finish(Backup(archive, options, out, err), out, err);
    case Subcommand::kForget:
      // The pass rule of passes, over all of the archive.
      return Finish(
          ForgetFromArchive(archive, options.forget,
                            options.forget.pass_start ? rule() : PassRule(), ask, out, err),
          out, err);
  }
  // Reached only by a value outside the enumeration, since each case returns.
  return kSuccess;
}

// Hands the same help text to callers outside this file.
std::string_view ArchiveUsage() { return kUsage; }

}  // namespace zarvo::cli
