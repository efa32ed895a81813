/*
 * Parses zarvo-decode's command line into DecodeOptions, or a UsageError that names the first
 * fault. ParseDecodeArguments reads the words one by one: bare flags set booleans, options with a
 * value accept "--name VALUE" or "--name=VALUE", and anything that does not begin with "-" is a
 * log file. Once every word is read, CheckCombination checks which options may be given together
 * and returns the first rule broken. Help and version skip that check, so they work even without a
 * log file. kUsage is the help text, which states the same rules for the user.
 */
#include "cli/decode_options.h"

#include <charconv>

#include "decoder/tnc_address.h"

namespace zarvo::cli {
namespace {

constexpr std::string_view kUsage =
    R"(Usage: zarvo-decode [OPTION]... FILE...
  or:  zarvo-decode --listen HOST:PORT [--record FILE | --record-dir DIR]
                    [--format F] [--limits FILE] [--alerts]
  or:  zarvo-decode --listen-serial DEVICE[:SPEED] [--record FILE | --record-dir DIR]
                    [--format F] [--limits FILE] [--alerts]
  or:  zarvo-decode --follow FILE [--format F] [--limits FILE] [--alerts]
  or:  zarvo-decode --check [--limits FILE] [--format tsv|json] FILE...
  or:  zarvo-decode archive import|passes|export|stats ...
       (see 'zarvo-decode archive --help')
  or:  zarvo-decode share [--archive FILE] [--config FILE] [--once] [--backlog]
       (see 'zarvo-decode share --help')
  or:  zarvo-decode station [--config FILE]
       (see 'zarvo-decode station --help')
  or:  zarvo-decode orbit elements|update|passes|track ...
       (see 'zarvo-decode orbit --help')
Decodes ZARVO FM telemetry from KISS log files (.kss). The files are read in
ascending name order, byte by byte without regard to the case of A-Z, as the
window's Open command reads them; the frame table keeps the first 1000
telemetry frames. Without options a summary is printed: files read, telemetry
frames, time stamps and frames not kept.

  --tlm        write the TLM report beside the last file (FILE.tlm)
  --csv        write the CSV file beside the last file (FILE.csv)
  --frame N    the frame whose values fill the report's table (default 1);
               with no frames at all the table is left blank
  --dump       print every telemetry frame, one line each, without the limit
               of 1000 frames, in the --format chosen
  --format F   the line format of --dump, --check and the live modes:
                 tsv     (default) tab-separated: frame number, time stamp,
                         on-board time, then the 34 channel values in the
                         order of the CSV header, "." as decimal point; tabs
                         and line breaks inside a time stamp become blanks
                 json    one JSON object per line: "frame", "stamp",
                         "obc_time" and "channels", the values by channel name
                 influx  InfluxDB line protocol, measurement zarvo_telemetry,
                         the time stamp (read as UTC) as the point's time
  --orbit      with --dump or a live mode: end each frame's line with where
               the satellite was at its stamp, computed from the element sets
               of the archive (see 'zarvo-decode orbit --help'): tsv adds
               elevation, azimuth, sunlit or shadow, latitude and longitude
               (empty for a frame without a UTC stamp); json and influx add
               the fields elevation, azimuth, sunlit, latitude and longitude;
               --archive FILE and --config FILE name the archive and the
               station settings
  -h, --help   print this help and exit
  -v, --version
               print the version and exit

Health limits:
  --check      print a line for each channel out of limits at each telemetry
               frame of the files (every frame, without the limit of 1000),
               after the persistence the limits file sets: frame number, time
               stamp, channel, value, yellow or red, and the limit crossed
               ("red_low 6.00"), tab-separated; --format json gives one
               object per line
  --limits FILE
               the limits file (default for --check: limits.ini in
               $XDG_CONFIG_HOME/zarvo, or in ~/.config/zarvo);
               with a live mode, a line on standard error tells each change of
               a channel's state as it happens
  A limits file with a fault is refused whole, with its line and the reason.
  The exit status of --check: 0 all within limits, 3 a value out of limits,
  1 a log could not be read (whatever was found before it), 2 wrong usage or a
  limits file that is missing or refused.

Live reception:
  --listen HOST:PORT
               connect to a TNC's KISS TCP port (Direwolf: 127.0.0.1:8001)
  --listen-serial DEVICE[:SPEED]
               read KISS from a serial TNC (speed 9600 unless given)
  --record FILE
               append every received packet to FILE, after a time-stamp frame
               with the UTC time of reception, before it is printed
  --record-dir DIR
               record instead into one log per UTC day, DIR/zarvo-YYYYMMDD.kss,
               the file changing at 00:00:00 UTC; a day's log that is there
               already is appended to
  --follow FILE
               print the telemetry frames of a log, then those that another
               program appends to it; a log that shrinks or is replaced is
               read again from its start
  --archive-frames
               keep every telemetry frame received in the station archive as
               it arrives (see 'zarvo-decode archive --help')
  --archive FILE
               the archive of --archive-frames (default
               ~/.local/share/zarvo/archive.sqlite)
  --share      with --archive-frames, also share the frames as they are
               archived with the destinations the station settings enable
               (see 'zarvo-decode share --help'); frames received while a
               destination is enabled are queued for it in the archive even
               without --share
  --alerts     tell the events [alerts] in the station settings asks for
               (limit, aos, los, missed_pass, silence, sharing) to its command
               and web hook as they happen; limit needs --limits FILE, aos,
               los and missed_pass the archive's element sets
  --config FILE
               the station settings of --archive-frames, --alerts and --orbit
               (default station.ini in $XDG_CONFIG_HOME/zarvo, or in
               ~/.config/zarvo)
  A line is printed per telemetry frame as it arrives, numbered on without the
  limit of 1000. The connection is retried until the TNC is there and again
  when it goes away (a TNC that vanishes without closing the connection is
  noticed within about a minute); each change is told on standard error.
  SIGINT or SIGTERM end the program once the log is on disk: with status 0,
  or 1 when a packet could not be recorded. A --record FILE that cannot be
  written ends the program at once with status 1.

The report and CSV names cut the file name at its first "." (pass1.kss gives
pass1.tlm); where that would be one of the input files, X-report.tlm or
X-export.csv is written instead. Numbers in the report and the CSV file use the
decimal separator of the user's locale.

Exit status: 0 success, 1 a file could not be read or written, 2 wrong usage;
--check as above.
)";

// from_chars accepts a leading '-', so "-3" gives -3 and is refused later as a frame outside the
// table; "12x", " 12" and "" are refused here. A value beyond int's range gives an error instead
// of wrapping.
std::optional<int> WholeNumber(std::string_view text) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<DumpFormat> ParseFormat(std::string_view text) {
  if (text == "tsv") return DumpFormat::kTsv;
  if (text == "json") return DumpFormat::kJson;
  if (text == "influx") return DumpFormat::kInflux;
  return std::nullopt;
}

// Checks what goes together once every argument has been read.
std::optional<UsageError> CheckCombination(const DecodeOptions& options, bool format_given) {
  // Each kind of input counts as one, however many files are named: "a.kss b.kss" counts 1, "a.kss
  // --follow b.kss" counts 2.
  const int sources = !options.files.empty() + !options.listen.empty() +
                      !options.listen_serial.empty() + !options.follow.empty();
  if (sources == 0) return UsageError{"no log file given"};
  if (sources > 1) {
    return UsageError{"give log files, --listen, --listen-serial or --follow, only one of them"};
  }
  // The checks run in this order and the first one broken is the only one reported, so a command
  // line with two faults shows them one after the other.
  if (options.Live() && (options.write_tlm || options.write_csv || options.frame)) {
    return UsageError{"the live modes print the frames; --tlm, --csv and --frame go with files"};
  }
  if (options.archive_frames && !options.Live()) {
    return UsageError{
        "--archive-frames goes with --listen, --listen-serial or --follow; "
        "'zarvo-decode archive import' archives logs"};
  }
  if (options.orbit && !options.dump && !options.Live()) {
    return UsageError{"--orbit goes with --dump or a live mode"};
  }
  // The archive path has no meaning to a plain decode, so giving it without an option that reads
  // the archive is wrong usage rather than something silently ignored.
  if (!options.archive.empty() && !options.archive_frames && !options.orbit) {
    return UsageError{"--archive goes with --archive-frames or --orbit"};
  }
  if (options.share && !options.archive_frames) {
    return UsageError{"--share goes with --archive-frames: the archive is what is shared"};
  }
  if (!options.config.empty() && !options.archive_frames && !options.orbit && !options.alerts) {
    return UsageError{"--config goes with --archive-frames, --alerts or --orbit"};
  }
  if (options.alerts && !options.Live()) {
    return UsageError{"--alerts goes with --listen, --listen-serial or --follow"};
  }
  // --follow reads a log that is already on disk, so recording goes only with the two modes that
  // receive from a TNC.
  if (!options.record.empty() && options.listen.empty() && options.listen_serial.empty()) {
    return UsageError{"--record goes with --listen or --listen-serial"};
  }
  if (!options.record_dir.empty() && options.listen.empty() && options.listen_serial.empty()) {
    return UsageError{"--record-dir goes with --listen or --listen-serial"};
  }
  if (!options.record_dir.empty() && !options.record.empty()) {
    return UsageError{"--record and --record-dir each say where the log goes: give one"};
  }
  if (options.check && (options.dump || options.write_tlm || options.write_csv || options.frame)) {
    return UsageError{
        "--check prints the values out of limits; it does not go with --dump, "
        "--tlm, --csv or --frame"};
  }
  if (options.check && options.Live()) {
    return UsageError{"--check reads log files; a live mode tells changes with --limits FILE"};
  }
  if (!options.limits.empty() && !options.check && !options.Live()) {
    return UsageError{"--limits goes with --check or a live mode"};
  }
  // --format's other values are allowed here, so influx has to be refused on its own: the check
  // lines exist only as tsv and json.
  if (options.check && options.format == DumpFormat::kInflux) {
    return UsageError{"--check prints tsv or json"};
  }
  // `format_given` is needed because `options.format` holds tsv by default, and an explicit
  // "--format tsv" must still be refused where no output uses it.
  if (format_given && !options.dump && !options.check && !options.Live()) {
    return UsageError{"--format goes with --dump, --check or a live mode"};
  }
  if (options.dump && (options.write_tlm || options.write_csv)) {
    return UsageError{"--dump prints the frames; it does not go with --tlm or --csv"};
  }
  // Without --tlm no report would be written, so a frame number would fill nothing.
  if (options.frame && !options.write_tlm) return UsageError{"--frame goes with --tlm"};
  // The addresses are checked only for their form here; no connection is tried until the live mode
  // runs.
  if (!options.listen.empty() && !ParseTcpAddress(options.listen)) {
    return UsageError{"--listen needs HOST:PORT, not '" + options.listen + "'"};
  }
  if (!options.listen_serial.empty() && !ParseSerialAddress(options.listen_serial)) {
    return UsageError{"--listen-serial needs DEVICE or DEVICE:SPEED, not '" +
                      options.listen_serial + "'"};
  }
  return std::nullopt;
}

}  // namespace

std::variant<DecodeOptions, UsageError> ParseDecodeArguments(std::span<const std::string> args) {
  DecodeOptions options;
  // After "--", every word is a file, even one that begins with "-".
  bool options_ended = false;
  bool format_given = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // The value of an option given as "--name VALUE" or "--name=VALUE".
    std::optional<std::string_view> value;
    // Matches only the exact name or the name followed by '=': for "--listen-serial",
    // takes_value("--listen") finds '-' after the name and fails, so the later branch gets it;
    // "--record-dir" and "--record" are told apart the same way.
    const auto takes_value = [&](std::string_view name) {
      if (arg == name) {
        // A value option as the last word leaves `value` empty but still counts as matched, so the
        // branch reports it as missing instead of "unknown option".
        if (i + 1 < args.size()) value = args[++i];
        return true;
      }
      if (arg.starts_with(name) && arg.size() > name.size() && arg[name.size()] == '=') {
        value = std::string_view(arg).substr(name.size() + 1);
        return true;
      }
      return false;
    };
    const auto missing = [&arg](std::string_view what) {
      return UsageError{arg + " needs " + std::string(what)};
    };
    // "-" on its own is taken as a file name, not as an option.
    if (options_ended || !arg.starts_with("-") || arg == "-") {
      options.files.push_back(arg);
    } else if (arg == "--") {
      options_ended = true;
    } else if (arg == "--tlm") {
      options.write_tlm = true;
    } else if (arg == "--csv") {
      options.write_csv = true;
    } else if (arg == "--dump") {
      options.dump = true;
    } else if (arg == "--check") {
      options.check = true;
    } else if (arg == "--help" || arg == "-h") {
      options.help = true;
    } else if (arg == "--version" || arg == "-v") {
      options.version = true;
    } else if (takes_value("--frame")) {
      // "--frame=" gives an empty value, which passes this test but fails WholeNumber, and the
      // message shows ''.
      if (!value) return UsageError{"--frame needs a frame number"};
      options.frame = WholeNumber(*value);
      if (!options.frame) {
        return UsageError{"--frame needs a frame number, not '" + std::string(*value) + "'"};
      }
    } else if (takes_value("--format")) {
      // A missing value and an unknown one give the same message, which lists the three accepted
      // names.
      const std::optional<DumpFormat> format = value ? ParseFormat(*value) : std::nullopt;
      if (!format) return UsageError{"--format needs tsv, json or influx"};
      options.format = *format;
      format_given = true;
    } else if (takes_value("--listen")) {
      // An empty value, as in "--listen=", counts as missing, since an empty string would also
      // mean "not given" to CheckCombination.
      if (!value || value->empty()) return missing("HOST:PORT");
      options.listen = *value;
    } else if (takes_value("--listen-serial")) {
      if (!value || value->empty()) return missing("DEVICE[:SPEED]");
      options.listen_serial = *value;
    } else if (takes_value("--record")) {
      if (!value || value->empty()) return missing("a file");
      options.record = *value;
    } else if (takes_value("--record-dir")) {
      if (!value || value->empty()) return missing("a folder");
      options.record_dir = *value;
    } else if (arg == "--alerts") {
      options.alerts = true;
    } else if (takes_value("--limits")) {
      if (!value || value->empty()) return missing("a limits file");
      options.limits = *value;
    } else if (arg == "--archive-frames") {
      options.archive_frames = true;
    } else if (arg == "--share") {
      options.share = true;
    } else if (arg == "--orbit") {
      options.orbit = true;
    } else if (takes_value("--config")) {
      if (!value || value->empty()) return missing("a settings file");
      options.config = *value;
    } else if (takes_value("--archive")) {
      if (!value || value->empty()) return missing("an archive file");
      options.archive = *value;
    } else if (takes_value("--follow")) {
      if (!value || value->empty()) return missing("a file");
      options.follow = *value;
    } else {
      // The first unknown option ends the parse, even after --help.
      return UsageError{"unknown option '" + arg + "'"};
    }
  }
  // Help and version do not need a log file, so the combination rules would wrongly refuse them.
  if (options.help || options.version) return options;
  if (auto error = CheckCombination(options, format_given)) return *error;
  return options;
}

std::string_view DecodeUsage() { return kUsage; }

}  // namespace zarvo::cli
