#pragma once

#include <QString>
#include <array>
#include <string>

#include "commands/open_command.h"
#include "decoder/channel_table.h"
#include "decoder/frame_table.h"

namespace zarvo {

// "Write TLM File": the report beside the last loaded log, its table holding
// the texts the grid shows. Returns the status line's text.
QString WriteTLMFile(const LoadedFiles& files, const FrameTable& table,
                     const std::array<std::string, kChannelCount>& shown_texts);

// "Write CSV File": every frame's values as the grid would show them.
// Returns the status line's text.
QString WriteCSVFile(const LoadedFiles& files, const FrameTable& table,
                     const std::string& decimal_separator);

}  // namespace zarvo
