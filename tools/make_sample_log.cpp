// Writes a KISS log of generated ZARVO passes, for trying the decoder without
// a recording. See tools/README.md.

#include <charconv>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

#include "decoder/utc_time.h"
#include "tools/sample_log.h"

namespace {

// Printed alone for --help and after every failure message.
constexpr std::string_view kUsage =
    "usage: make-sample-log [--frames N | --bytes N] [--noise] [--seed S]\n"
    "                       [--start \"YYYY-MM-DD HH:MM:SS\"] [--time-frames] OUTPUT.kss\n"
    "  --frames N  telemetry frames in all (default 120)\n"
    "  --bytes N   whole passes until the log has at least N bytes (k and M suffixes)\n"
    "  --noise     add short packets of other stations\n"
    "  --seed S    the same seed gives the same log (default 1)\n"
    "  --start T   station time of the first pass (default 2017-05-07 08:40:00)\n"
    "  --time-frames  stamp as other decoders do: type 0x09 frames of milliseconds\n";

// Parses the whole text as one number; with allow_suffix a trailing k or M multiplies it, so "5k"
// gives 5000.
template <class Number>
std::optional<Number> ParseNumber(std::string_view text, bool allow_suffix = false) {
  Number multiplier = 1;
  if (allow_suffix && !text.empty()) {
    if (text.back() == 'k') multiplier = 1000;
    if (text.back() == 'M') multiplier = 1000 * 1000;
    if (multiplier != 1) text.remove_suffix(1);
  }
  Number value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Trailing characters, out-of-range values and empty text fail; the emptiness check catches "k"
  // alone, which is empty once the suffix is removed.
  if (error != std::errc{} || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value * multiplier;
}

// Exit code 2 marks a usage error, apart from the 1 of a failed write.
int Fail(std::string_view message) {
  std::cerr << "make-sample-log: " << message << "\n" << kUsage;
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  zarvo::SampleLogOptions options;
  std::string output;
  bool frames_given = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // Consumes the option's argument by advancing i, so the loop does not read it again; gives
    // nullopt when the option is the last word.
    const auto value = [&]() -> std::optional<std::string_view> {
      if (i + 1 >= argc) return std::nullopt;
      return std::string_view(argv[++i]);
    };
    if (arg == "--help" || arg == "-h") {
      std::cout << kUsage;
      return 0;
    } else if (arg == "--noise") {
      options.noise = true;
    } else if (arg == "--time-frames") {
      options.stamps = zarvo::SampleStamps::kTimeFrames;
    } else if (arg == "--frames") {
      const auto text = value();
      const auto frames = text ? ParseNumber<int>(*text) : std::nullopt;
      // Zero frames is accepted and gives a log with no telemetry frames; only negative or
      // unparsable counts fail.
      if (!frames || *frames < 0) return Fail("--frames needs a count");
      options.frames = *frames;
      frames_given = true;
    } else if (arg == "--bytes") {
      const auto text = value();
      const auto bytes = text ? ParseNumber<std::uint64_t>(*text, true) : std::nullopt;
      // Zero is refused because a min_bytes of 0 is what selects the frame-count mode when packets
      // are generated.
      if (!bytes || *bytes == 0) return Fail("--bytes needs a size above 0");
      options.min_bytes = *bytes;
    } else if (arg == "--seed") {
      const auto text = value();
      const auto seed = text ? ParseNumber<std::uint64_t>(*text) : std::nullopt;
      if (!seed) return Fail("--seed needs a number");
      options.seed = *seed;
    } else if (arg == "--start") {
      const auto text = value();
      const auto start = text ? zarvo::ParseUtcArgument(*text) : std::nullopt;
      if (!start) return Fail("--start needs \"YYYY-MM-DD HH:MM:SS\"");
      options.start = *start;
    } else if (arg.starts_with("-")) {
      return Fail("unknown option " + std::string(arg));
    } else if (output.empty()) {
      output = arg;
    } else {
      return Fail("one output file only");
    }
  }
  if (output.empty()) return Fail("no output file");
  // frames_given is tracked because options.frames holds a default; with min_bytes set, generation
  // stops by size and would ignore the count silently.
  if (frames_given && options.min_bytes > 0) return Fail("--frames and --bytes exclude each other");

  std::ofstream out(output, std::ios::binary | std::ios::trunc);
  if (!out) {
    std::perror(output.c_str());
    return 1;
  }
  const zarvo::SampleLogSummary summary = zarvo::WriteSampleLog(out, options);
  // Closing before checking the stream catches errors from the final flush as well as earlier
  // writes.
  out.close();
  if (!out) {
    std::perror(output.c_str());
    return 1;
  }
  // The counts come from the generator itself, not from re-reading the file.
  std::cout << output << ": " << summary.telemetry_frames << " telemetry frames ("
            << summary.escaped_headers << " with escaped headers), " << summary.noise_frames
            << " noise frames, " << summary.bytes << " bytes\n";
  return 0;
}
