#include "cli/decode_command.h"

#include <array>
#include <ostream>
#include <string>
#include <variant>
#include <vector>

#include "cli/decode_options.h"
#include "cli/dump_lines.h"
#include "cli/live_command.h"
#include "decoder/channel_table.h"
#include "decoder/csv_export.h"
#include "decoder/display_format.h"
#include "decoder/frame_table.h"
#include "decoder/kiss_reader.h"
#include "decoder/output_file.h"
#include "decoder/output_names.h"
#include "decoder/payload.h"
#include "decoder/report.h"

namespace zarvo::cli {
namespace {

constexpr std::string_view kProgram = "zarvo-decode";

// Fills the frame table as the window's load does, counting what goes by.
class CountingSink {
 public:
  explicit CountingSink(FrameTable& table) : table_(table) {}
  void OnStamp(std::string_view) { ++stamp_count_; }
  void OnTelemetry(std::string_view payload_text, std::string_view stamp) {
    ++telemetry_count_;
    table_.StoreFrame(payload_text, stamp);
  }
  long long StampCount() const { return stamp_count_; }
  long long TelemetryCount() const { return telemetry_count_; }
  // Only kept frames are looked at, as in the window: the rest is counted only.
  long long CheckedCount() const { return table_.FrameCount(); }
  long long NotHexCount() const { return table_.NotHexCount(); }

 private:
  FrameTable& table_;
  long long stamp_count_ = 0;
  long long telemetry_count_ = 0;
};

int Usage(std::ostream& err, std::string_view message) {
  err << kProgram << ": " << message << "\nTry '" << kProgram << " --help'.\n";
  return kExitUsage;
}

// Reads the logs in order through `sink`; stops at the first file that cannot
// be read, as the window's load does. Frames before a log's first stamp take
// the last stamp of the log before.
template <class Sink>
bool ReadLogs(const std::vector<std::string>& files, Sink& sink, std::ostream& err) {
  std::string stamp;
  for (const std::string& path : files) {
    const long long checked_before = sink.CheckedCount();
    const long long not_hex_before = sink.NotHexCount();
    KissLogReader reader(sink, stamp);
    const auto error =
        ReadFileInBlocks(path, [&reader](std::string_view block) { reader.Feed(block); });
    if (error) {
      err << kProgram << ": cannot read " << error->Message() << '\n';
      return false;
    }
    if (reader.Finish()) {
      err << kProgram << ": " << path << ": the log ends inside a frame (cut short?)\n";
    }
    stamp = reader.StampText();
    if (const long long not_hex = sink.NotHexCount() - not_hex_before; not_hex > 0) {
      // A log of another satellite: its values mean nothing.
      err << kProgram << ": " << path << ": " << not_hex << " of "
          << sink.CheckedCount() - checked_before
          << " telemetry frames hold no hex payload, so their values mean nothing (a log of "
             "another satellite?)\n";
    }
  }
  return true;
}

bool WriteOutput(const OutputName& name, std::string_view contents, std::ostream& out,
                 std::ostream& err) {
  if (const auto error = WriteWholeFile(name.path, contents)) {
    err << kProgram << ": cannot write " << error->Message() << '\n';
    return false;
  }
  out << name.path << " has been written";
  if (name.renamed) out << " (under another name, so as not to replace the input file)";
  out << '\n';
  return true;
}

// The texts of the grid's value boxes showing `frame_number`; blank when
// there is no frame to show.
std::array<std::string, kChannelCount> ShownTexts(const FrameTable& table, int frame_number,
                                                  std::string_view decimal_separator) {
  std::array<std::string, kChannelCount> texts;
  if (table.FrameCount() == 0) return texts;
  const FrameRecord& frame = table.Frames(frame_number);
  for (int channel = 0; channel < kChannelCount; ++channel) {
    texts[channel] = FormatChannelValue(channel, frame.Value[channel], decimal_separator);
  }
  return texts;
}

// A summary or dump that could not be written is a failure like any other
// write (a full disk behind a redirection, say).
int Finish(int status, std::ostream& out, std::ostream& err) {
  out.flush();
  if (!out) {
    err << kProgram << ": cannot write standard output\n";
    return kExitFileFailed;
  }
  return status;
}

int Decode(const DecodeOptions& options, std::ostream& out, std::ostream& err,
           std::string_view decimal_separator) {
  const std::vector<std::string> files = SortedLogFiles(options.files);

  if (options.dump) {
    DumpSink sink(out, options.format);
    const bool read = ReadLogs(files, sink, err);
    sink.Flush();
    return Finish(read ? kExitSuccess : kExitFileFailed, out, err);
  }

  FrameTable table;
  CountingSink sink(table);
  if (!ReadLogs(files, sink, err)) return kExitFileFailed;

  const int frame_number = options.frame.value_or(1);
  if (table.FrameCount() > 0 && (frame_number < 1 || frame_number > table.FrameCount())) {
    return Usage(err, "--frame " + std::to_string(frame_number) + " is not among the frames 1 to " +
                          std::to_string(table.FrameCount()));
  }

  out << "files read: " << files.size() << '\n'
      << "telemetry frames: " << sink.TelemetryCount() << '\n'
      << "time stamps: " << sink.StampCount() << '\n'
      << "frames not kept: " << table.NotKeptCount() << " (beyond " << FrameTable::kCapacity
      << ")\n";

  const std::string& current_file = files.back();
  bool written = true;
  if (options.write_tlm) {
    written &=
        WriteOutput(ReportName(current_file),
                    TlmReport(table, ShownTexts(table, frame_number, decimal_separator)), out, err);
  }
  if (options.write_csv) {
    written &= WriteOutput(CsvName(current_file), CsvExport(table, decimal_separator), out, err);
  }
  return Finish(written ? kExitSuccess : kExitFileFailed, out, err);
}

}  // namespace

int RunDecodeCommand(std::span<const std::string> args, std::ostream& out, std::ostream& err,
                     std::string_view decimal_separator) {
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
  if (options.Live()) return RunLiveCommand(options, out, err);
  return Decode(options, out, err, decimal_separator);
}

}  // namespace zarvo::cli
