#include "decoder/csv_export.h"

#include "decoder/channel_table.h"
#include "decoder/display_format.h"

namespace zarvo {
namespace {

constexpr std::string_view kLineEnd = "\r\n";

// A stamp is a received frame's text and may hold any byte; a line break in
// it would split the frame's line.
void AppendOnOneLine(std::string& csv, std::string_view text) {
  for (const char c : text) csv.push_back(c == '\r' || c == '\n' ? ' ' : c);
}

}  // namespace

std::string CsvExport(const FrameTable& table, std::string_view decimal_separator) {
  std::string csv;
  csv.reserve(1024 + static_cast<std::size_t>(table.FrameCount() - table.FirstFrame() + 1) * 256);
  for (const Channel& channel : kChannels) csv.append(channel.name).append(";");
  csv.append(kLineEnd);
  for (int frame_number = table.FirstFrame(); frame_number <= table.FrameCount(); ++frame_number) {
    const FrameRecord& frame = table.Frames(frame_number);
    for (const Channel& channel : kChannels) {
      csv.append(FormatValue(channel.display, frame.Value[channel.number], decimal_separator))
          .append(";");
    }
    AppendOnOneLine(csv, frame.Stamp());
    csv.append(kLineEnd);
  }
  return csv;
}

}  // namespace zarvo
