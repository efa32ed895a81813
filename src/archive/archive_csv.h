#pragma once

#include <array>
#include <string>

#include "archive/archive.h"
#include "decoder/channel_table.h"

namespace zarvo {

// The archive's CSV export: comma-separated, one line per frame in time
// order, lines ending in LF. The header is "utc,obc_time,pass," and the 34
// channel names of the CSV file, in its order; each line holds the frame's
// time as "YYYY-MM-DDTHH:MM:SSZ", its on-board clock, its pass and the 34
// values as the grid writes them, with a decimal point. A frame of no known
// time has an empty time and pass.
std::string ArchiveCsvHeader();

class ArchiveCsvWriter {
 public:
  ArchiveCsvWriter();

  void Append(const ArchivedFrame& frame, std::string& out) const;

 private:
  // Each channel's value takes its text from one payload byte (or none):
  // 256 texts a channel, made once.
  std::array<std::array<std::string, 256>, kChannelCount> texts_;
};

}  // namespace zarvo
