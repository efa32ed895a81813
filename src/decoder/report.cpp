/*
 * Builds the TLM report as one string: a title over an underline of equal width, a line per frame
 * from FirstFrame to FrameCount holding its stamp and payload, then every channel's name, shown
 * text and unit in columns that PadRight widens, two channels to a line.
 */
#include "decoder/report.h"

namespace zarvo {
namespace {

constexpr std::string_view kLineEnd = "\r\n";

}  // namespace

std::string PadRight(std::string_view text, std::size_t width) {
  std::string padded(text);
  if (padded.size() < width) padded.append(width - padded.size(), ' ');
  return padded;
}

std::string TlmReport(const FrameTable& table,
                      const std::array<std::string, kChannelCount>& shown_texts) {
  std::string report;
  // The capacity is only an estimate that saves regrowing: 128 bytes per frame line, 64 per
  // channel and 512 for the heading.
  report.reserve(512 + static_cast<std::size_t>(table.FrameCount() - table.FirstFrame() + 1) * 128 +
                 kChannelCount * 64);
  report.append(kReportTitle).append(kLineEnd);
  report.append(kReportWidth, '=').append(kLineEnd);
  report.append(kLineEnd);
  for (int frame_number = table.FirstFrame(); frame_number <= table.FrameCount(); ++frame_number) {
    const FrameRecord& frame = table.Frames(frame_number);
    report.append(frame.Stamp()).append(" | ").append(frame.Payload).append(kLineEnd);
  }
  report.append(kLineEnd);
  // Pairs channel 0 with 1, 2 with 3 and so on, so an even channel count is needed for `right` to
  // stay in range; 34 channels fill 17 lines.
  for (int left = 0; left < kChannelCount; left += 2) {
    const int right = left + 1;
    report.append(PadRight(kChannels[left].name, 32))
        .append(PadRight(shown_texts[left], 10))
        .append(PadRight(kChannels[left].unit, 10))
        .append(" |  ")
        .append(PadRight(kChannels[right].name, 32))
        .append(PadRight(shown_texts[right], 10))
        .append(PadRight(kChannels[right].unit, 8))
        .append(kLineEnd);
  }
  return report;
}

}  // namespace zarvo
