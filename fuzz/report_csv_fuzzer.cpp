// The report and CSV writers on a frame table filled from fuzzed frames,
// stamps, grid texts and decimal separator; then the report through the file
// writer and back. Also FormatValue, which fills both, on any double.
#include <fuzzer/FuzzedDataProvider.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "decoder/channel_table.h"
#include "decoder/csv_export.h"
#include "decoder/display_format.h"
#include "decoder/frame_table.h"
#include "decoder/output_file.h"
#include "decoder/report.h"

namespace {

namespace fs = std::filesystem;

void Fail(const char* what) {
  std::fprintf(stderr, "report_csv_fuzzer: %s\n", what);
  std::abort();
}

long CountLineEnds(std::string_view text) {
  long count = 0;
  for (auto at = text.find("\r\n"); at != std::string_view::npos; at = text.find("\r\n", at + 2)) {
    ++count;
  }
  return count;
}

// The text must read back as the value, rounded to `decimals` places.
void CheckFormat(zarvo::DisplayKind kind, int decimals, double value) {
  const std::string text = zarvo::FormatValue(kind, value, ".");
  if (std::isnan(value)) {
    if (text != "NaN") Fail("FormatValue of NaN");
    return;
  }
  if (std::isinf(value)) {
    if (text != (value < 0 ? "-Inf" : "Inf")) Fail("FormatValue of an infinity");
    return;
  }
  char* end = nullptr;
  const double read = std::strtod(text.c_str(), &end);
  const double step = decimals == 2 ? 0.01 : 1.0;
  if (end != text.c_str() + text.size() ||
      std::fabs(read - value) > step / 2 + std::fabs(value) * 1e-14) {
    Fail("FormatValue does not read back as the value");
  }
  const std::size_t point = text.find('.');
  const std::size_t shown = point == std::string::npos ? 0 : text.size() - point - 1;
  if (shown != static_cast<std::size_t>(decimals)) Fail("FormatValue decimals");
}

// The folder the report is written to, on a memory file system when there
// is one so that the writer's flush costs nothing.
const fs::path& WriteFolder() {
  static const fs::path folder = [] {
    const fs::path base = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    fs::path path = base / ("zarvo-report-fuzzer-" + std::to_string(::getpid()));
    fs::create_directories(path);
    return path;
  }();
  return folder;
}

void CheckWrittenFile(const std::string& report) {
  const fs::path target = WriteFolder() / "pass.tlm";
  if (const auto error = zarvo::WriteWholeFile(target.string(), report)) Fail("WriteWholeFile");
  std::ifstream file(target, std::ios::binary);
  if (std::string(std::istreambuf_iterator<char>(file), {}) != report) Fail("written report");
  if (std::distance(fs::directory_iterator(WriteFolder()), fs::directory_iterator()) != 1) {
    Fail("the writer left a file behind");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  FuzzedDataProvider data(bytes, size);

  double value = 0;
  const auto value_bytes = data.ConsumeBytes<std::uint8_t>(sizeof value);
  if (value_bytes.size() == sizeof value) std::memcpy(&value, value_bytes.data(), sizeof value);
  CheckFormat(zarvo::DisplayKind::kTwoDecimals, 2, value);
  CheckFormat(zarvo::DisplayKind::kWholeNumber, 0, value);

  // The window hands in its locale's decimal point, never a line break.
  std::string separator = data.ConsumeRandomLengthString(4);
  std::erase_if(separator, [](char c) { return c == '\r' || c == '\n'; });
  std::array<std::string, zarvo::kChannelCount> shown_texts;
  for (std::string& text : shown_texts) text = data.ConsumeRandomLengthString(16);

  zarvo::FrameTable table;
  long long stored = 0;
  while (data.remaining_bytes() > 0) {
    if (data.ConsumeIntegralInRange(0, 15) == 0) table.Reset();  // records stay behind the count
    const std::string stamp = data.ConsumeRandomLengthString(40);
    const std::string payload_text = data.ConsumeRandomLengthString(120);
    // Now and then a frame repeats until the table is past its capacity;
    // full tables make slow runs, so not often.
    const int repeats = data.ConsumeIntegralInRange(0, 63) == 0 ? zarvo::FrameTable::kCapacity + 2
                                                                : data.ConsumeIntegralInRange(1, 4);
    for (int i = 0; i < repeats; ++i) table.StoreFrame(payload_text, stamp);
    stored += repeats;
  }
  if (table.FrameCount() > zarvo::FrameTable::kCapacity || table.FrameCount() > stored) {
    Fail("frame count");
  }

  const std::string report = zarvo::TlmReport(table, shown_texts);
  std::string head = std::string(zarvo::kReportTitle) + "\r\n" +
                     std::string(zarvo::kReportWidth, '=') + "\r\n\r\n";
  long line_ends_in_texts = 0;
  for (int number = 1; number <= table.FrameCount(); ++number) {
    const zarvo::FrameRecord& frame = table.Frames(number);
    head += frame.Stamp() + " | " + frame.Payload + "\r\n";
  }
  for (const std::string& text : shown_texts) line_ends_in_texts += CountLineEnds(text);
  if (!report.starts_with(head)) Fail("report frame lines");
  if (CountLineEnds(std::string_view(report).substr(head.size())) != 1 + 17 + line_ends_in_texts ||
      !report.ends_with("\r\n")) {
    Fail("report table lines");
  }

  const std::string csv = zarvo::CsvExport(table, separator);
  std::string header;
  for (const zarvo::Channel& channel : zarvo::kChannels) header.append(channel.name).append(";");
  header += "\r\n";
  // A stamp may hold any byte; its line breaks become blanks, one line per frame.
  if (!csv.starts_with(header) || CountLineEnds(csv) != 1 + table.FrameCount()) Fail("CSV lines");
  if (table.FrameCount() > 0) {
    std::string stamp = table.Frames(table.FrameCount()).Stamp();
    std::ranges::replace(stamp, '\r', ' ');
    std::ranges::replace(stamp, '\n', ' ');
    if (!csv.ends_with(";" + stamp + "\r\n")) Fail("CSV last stamp");
  }

  CheckWrittenFile(report);
  return 0;
}
