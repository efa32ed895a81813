#pragma once

#include <string>
#include <string_view>

#include "decoder/frame_table.h"

namespace zarvo {

// The CSV file: a header of the 34 channel names, each followed by ";", then
// one line per frame 1 to FrameCount with its 34 values as the grid shows
// them (with `decimal_separator`), each followed by ";", and last the frame's
// stamp, which falls under the header's empty last field. Lines end in CR LF.
std::string CsvExport(const FrameTable& table, std::string_view decimal_separator);

}  // namespace zarvo
