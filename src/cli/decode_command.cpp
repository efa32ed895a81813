/*
 * Carries out a zarvo-decode command line. RunDecodeCommand first sends the subcommands archive,
 * orbit, share and station on their way, then parses the options and picks help, version, a live
 * mode, --check or a decode of log files. Decode either streams every frame of the logs to
 * standard output (--dump), or loads them into a FrameTable of limited size, prints a summary and
 * writes the TLM report and CSV file next to the last log. Each path ends in Finish, which turns a
 * failed write to `out` into exit status 1.
 */
#include "cli/decode_command.h"

#include <array>
#include <filesystem>
#include <ostream>
#include <string>
#include <variant>

#include "cli/archive_command.h"
#include "cli/decode_options.h"
#include "cli/orbit_command.h"
#include "decoder/buffered_output.h"
#include "sky/orbit_sky.h"
#include "decoder/channel_table.h"
#include "decoder/csv_export.h"
#include "decoder/display_format.h"
#include "decoder/dump_lines.h"
#include "decoder/frame_table.h"
#include "decoder/load_logs.h"
#include "decoder/log_loader.h"
#include "decoder/output_file.h"
#include "decoder/output_names.h"
#include "decoder/payload.h"
#include "decoder/report.h"
#include "limits/limits_check.h"
#include "limits/limits_file.h"

namespace zarvo::cli {
namespace {

constexpr std::string_view kProgram = "zarvo-decode";

// Every usage error ends here, so they all share the "Try --help" line and status 2.
int Usage(std::ostream& err, std::string_view message) {
  err << kProgram << ": " << message << "\nTry '" << kProgram << " --help'.\n";
  return kExitUsage;
}

bool WriteOutput(const OutputName& name, std::string_view contents, std::ostream& out,
                 std::ostream& err) {
  // Success is announced on `out`, but a failure goes only to `err`; the caller gathers failures
  // with `&=`, so the CSV is still written when the report could not be.
  if (const auto error = WriteWholeFile(name.path, contents)) {
    err << kProgram << ": " << error->Message() << '\n';
    return false;
  }
  out << name.path << " has been written";
  if (name.renamed) out << kRenamedNote;
  out << '\n';
  return true;
}

// The texts of the grid's value boxes showing `frame_number`; blank when
// there is no frame to show.
std::array<std::string, kChannelCount> ShownTexts(const FrameTable& table, int frame_number,
                                                  std::string_view decimal_separator) {
  std::array<std::string, kChannelCount> texts;
  if (table.FrameCount() == 0) return texts;
  // `frame_number` was checked against 1 to FrameCount by Decode, which returns before getting
  // here when it is out of range.
  const FrameRecord& frame = table.Frames(frame_number);
  for (int channel = 0; channel < kChannelCount; ++channel) {
    texts[channel] = FormatChannelValue(channel, frame.Value[channel], decimal_separator);
  }
  return texts;
}

// A summary or dump that could not be written is a failure like any other
// write (a full disk behind a redirection, say).
int Finish(int status, std::ostream& out, std::ostream& err) {
  // Run after everything is printed, because a stream fails only once the bytes are pushed out; a
  // pass of --check that exits with 3 still becomes 1 when its lines were lost.
  if (const auto failure = StandardOutputFailure(out)) {
    err << kProgram << ": " << *failure << '\n';
    return kExitFileFailed;
  }
  return status;
}

// Tells what the user should hear of the load; whether it was read whole.
bool TellLoad(const LoadResult& load, std::ostream& err) {
  if (const std::string notice = load.Notice(); !notice.empty()) {
    err << kProgram << ": " << notice << '\n';
  }
  // A notice may be printed even on success (frames not kept, for instance); only an error means
  // the logs were not read whole.
  return !load.error;
}

// --check: the limits file named, else the default one, which must exist:
// a check against no limits would pass whatever the logs hold.
int Check(const DecodeOptions& options, std::ostream& out, std::ostream& err) {
  const bool named = !options.limits.empty();
  const std::string path = named ? options.limits : DefaultLimitsPath();
  // A named limits file is not tested here: ReadLimitsFile with kError reports it missing, and
  // that message names the path.
  if (!named && (path.empty() || !std::filesystem::exists(path))) {
    err << kProgram << ": --check has no limits to check against: "
        << (path.empty() ? std::string("neither XDG_CONFIG_HOME nor HOME is set")
                         : path + " does not exist")
        << "; write it or name a limits file with --limits FILE\n";
    return kCheckUnusable;
  }
  const LimitsRead limits = ReadLimitsFile(path, MissingLimitsFile::kError);
  if (limits.error) {
    err << kProgram << ": " << *limits.error << '\n';
    return kCheckUnusable;
  }
  // Only a warning: a file with no limit is readable, and the check runs and passes.
  if (!limits.limits.Any()) err << kProgram << ": " << path << " sets no limit\n";

  const CheckResult result =
      CheckLogs(limits.limits, options.files,
                options.format == DumpFormat::kJson ? CheckFormat::kJson : CheckFormat::kTsv, out);
  // A failed read stops the check, but the lines printed before it remain; each read's error or
  // notice is told after the check.
  for (const LogRead& read : result.reads) {
    const std::string notice = read.error ? read.error->Message() : LogReadNotice(read);
    if (!notice.empty()) err << kProgram << ": " << notice << '\n';
  }
  return Finish(result.Exit(), out, err);
}

int Decode(const DecodeOptions& options, std::ostream& out, std::ostream& err,
           std::string_view decimal_separator) {
  FrameTable table;
  LogLoader loader(table);

  if (options.dump) {
    std::optional<OrbitSky> sky;
    // The sky is opened before any frame is printed, so a missing archive or element set fails
    // before a partial dump is written.
    if (options.orbit) {
      OrbitSkyOpening opening = OpenOrbitSky({options.archive, options.config}, err);
      if (!opening.sky) return opening.exit_status;
      sky = std::move(opening.sky);
    }
    DumpSink sink(out, options.format);
    if (sky) sink.ShowPlaces([&sky](UtcSeconds time) { return sky->PlaceAt(time); });
    LoadProgress progress;
    // Each frame is printed as the loader meets it, so the dump is not bound by the table's
    // capacity; Flush then writes out what the sink still holds.
    progress.observer = [&sink](const TelemetryOutcome& frame) { sink.Print(frame); };
    LoadResult load = LoadLogs(loader, options.files, progress);
    sink.Flush();
    load.not_kept = 0;  // the table keeps 1000, but every frame was printed
    return Finish(TellLoad(load, err) ? kExitSuccess : kExitFileFailed, out, err);
  }

  const LoadResult load = LoadLogs(loader, options.files);
  if (!TellLoad(load, err)) return kExitFileFailed;

  // With no frames at all any --frame value passes and the report's table is left blank; with 5
  // frames, --frame 6 or --frame 0 is wrong usage.
  const int frame_number = options.frame.value_or(1);
  if (table.FrameCount() > 0 && (frame_number < 1 || frame_number > table.FrameCount())) {
    return Usage(err, "--frame " + std::to_string(frame_number) + " is not among the frames 1 to " +
                          std::to_string(table.FrameCount()));
  }

  out << "files read: " << load.paths.size() << '\n'
      << "telemetry frames: " << load.telemetry_frames << '\n'
      << "time stamps: " << load.stamps << '\n'
      << "frames not kept: " << load.not_kept << " (beyond " << FrameTable::kCapacity << ")\n";

  // The outputs are named after the last file read, and `load.paths` is passed so that a name that
  // would overwrite an input is changed.
  const std::string& current_file = load.paths.back();
  bool written = true;
  if (options.write_tlm) {
    written &=
        WriteOutput(ReportName(current_file, load.paths),
                    TlmReport(table, ShownTexts(table, frame_number, decimal_separator)), out, err);
  }
  if (options.write_csv) {
    written &= WriteOutput(CsvName(current_file, load.paths), CsvExport(table, decimal_separator),
                           out, err);
  }
  return Finish(written ? kExitSuccess : kExitFileFailed, out, err);
}

}  // namespace

int RunDecodeCommand(std::span<const std::string> args, std::ostream& out, std::ostream& err,
                     std::string_view decimal_separator, const LiveRunner& run_live) {
  // A subcommand only as the first word: a log named so is read as ./archive.
  if (!args.empty() && args.front() == "archive") {
    // Only the first word counts as a subcommand; the archive command gets the default clock and
    // the terminal question.
    return RunArchiveCommand(args.subspan(1), out, err);
  }
  if (!args.empty() && (args.front() == "share" || args.front() == "station")) {
    // Output buffered so far is flushed before the live program writes to the same descriptor, so
    // lines keep their order.
    out.flush();
    return run_live(args);
  }
  if (!args.empty() && args.front() == "orbit") {
    // Only "orbit update" needs the live program's event loop; the other orbit subcommands run
    // here.
    if (args.size() > 1 && args[1] == "update") {
      out.flush();
      return run_live(args);
    }
    return RunOrbitCommand(args.subspan(1), out, err);
  }
  const auto parsed = ParseDecodeArguments(args);
  if (const auto* error = std::get_if<UsageError>(&parsed)) return Usage(err, error->message);
  const DecodeOptions& options = std::get<DecodeOptions>(parsed);
  if (options.help) {
    out << DecodeUsage() << std::flush;
    return kExitSuccess;
  }
  if (options.version) {
    out << kProgram << ' ' << ZARVO_VERSION << '\n' << std::flush;
    return kExitSuccess;
  }
  // Live modes get the whole argument list again and parse it in their own way; the options parsed
  // here only chose the path.
  if (options.Live()) {
    out.flush();
    return run_live(args);
  }
  if (options.check) return Check(options, out, err);
  return Decode(options, out, err, decimal_separator);
}

}  // namespace zarvo::cli
