#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "decoder/channel_table.h"
#include "decoder/frame_table.h"

namespace zarvo {

// Line 1 of the report, as long as the underline of line 2.
inline constexpr std::string_view kReportTitle =
    "ZARVO FM Telemetry Decoder   ZARVO ground station team";
inline constexpr std::size_t kReportWidth = 54;
static_assert(kReportTitle.size() == kReportWidth);

// `text` followed by blanks up to `width`; a longer text is kept whole.
std::string PadRight(std::string_view text, std::size_t width);

// The TLM report: title, underline, one line per frame 1 to FrameCount (its
// stamp and payload text, byte for byte), then the 34 channels two to a line
// with the texts the grid's value boxes show (`shown_texts`, empty while no
// frame has been shown). Lines end in CR LF.
std::string TlmReport(const FrameTable& table,
                      const std::array<std::string, kChannelCount>& shown_texts);

}  // namespace zarvo
