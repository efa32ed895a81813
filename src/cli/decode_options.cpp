#include "cli/decode_options.h"

#include <algorithm>
#include <charconv>

#include "decoder/ascii_case.h"

namespace zarvo::cli {
namespace {

constexpr std::string_view kUsage =
    R"(Usage: zarvo-decode [OPTION]... FILE...
Decodes ZARVO FM telemetry from KISS log files (.kss). The files are read in
ascending name order without regard to case, as the window's Open command reads
them; the frame table keeps the first 1000 telemetry frames. Without options a
summary is printed: files read, telemetry frames, time stamps and frames not
kept.

  --tlm        write the TLM report beside the last file (FILE.tlm)
  --csv        write the CSV file beside the last file (FILE.csv)
  --frame N    the frame whose values fill the report's table (default 1);
               with no frames at all the table is left blank
  --dump       print every telemetry frame, one line each, without the limit
               of 1000 frames; fields are separated by a tab:
                 frame number, time stamp, on-board time, then the 34 channel
                 values in the order of the CSV header, "." as decimal point.
               Tabs and line breaks inside a time stamp are printed as blanks.
  -h, --help   print this help and exit
  --version    print the version and exit

The report and CSV names cut the file name at its first "." (pass1.kss gives
pass1.tlm); where that would be the input file itself, X-report.tlm or
X-export.csv is written instead. Numbers in the report and the CSV file use the
decimal separator of the user's locale.

Exit status: 0 success, 1 a file could not be read or written, 2 wrong usage.
)";

std::optional<int> WholeNumber(std::string_view text) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

std::variant<DecodeOptions, UsageError> ParseDecodeArguments(std::span<const std::string> args) {
  DecodeOptions options;
  bool options_ended = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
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
    } else if (arg == "--help" || arg == "-h") {
      options.help = true;
    } else if (arg == "--version") {
      options.version = true;
    } else if (arg == "--frame" || arg.starts_with("--frame=")) {
      std::string_view value;
      if (arg == "--frame") {
        if (i + 1 == args.size()) return UsageError{"--frame needs a frame number"};
        value = args[++i];
      } else {
        value = std::string_view(arg).substr(std::string_view("--frame=").size());
      }
      options.frame = WholeNumber(value);
      if (!options.frame) {
        return UsageError{"--frame needs a frame number, not '" + std::string(value) + "'"};
      }
    } else {
      return UsageError{"unknown option '" + arg + "'"};
    }
  }
  if (options.help || options.version) return options;
  if (options.files.empty()) return UsageError{"no log file given"};
  if (options.dump && (options.write_tlm || options.write_csv)) {
    return UsageError{"--dump prints the frames; it does not go with --tlm or --csv"};
  }
  if (options.frame && !options.write_tlm) return UsageError{"--frame goes with --tlm"};
  return options;
}

std::vector<std::string> SortedLogFiles(std::vector<std::string> files) {
  std::ranges::stable_sort(files, [](const std::string& a, const std::string& b) {
    return std::ranges::lexicographical_compare(a, b, [](char x, char y) {
      return static_cast<unsigned char>(LowerAscii(x)) < static_cast<unsigned char>(LowerAscii(y));
    });
  });
  return files;
}

std::string_view DecodeUsage() { return kUsage; }

}  // namespace zarvo::cli
