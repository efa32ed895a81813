#pragma once

#include <array>
#include <string>
#include <vector>

#include "archive/archive.h"
#include "decoder/channel_table.h"

namespace zarvo {

// Every channel, in channel order: the archive export's columns.
std::vector<int> AllChannels();

// The archive's CSV export: comma-separated, one line per frame in time
// order, lines ending in LF. The header is "utc,obc_time,pass," and the
// names of `channels` (by default the 34 channel names of the CSV file, in
// its order); each line holds the frame's time as "YYYY-MM-DDTHH:MM:SSZ",
// its on-board clock, its pass and the channels' values as the grid writes
// them, with a decimal point. A frame of no known time has an empty time
// and pass.
std::string ArchiveCsvHeader(const std::vector<int>& channels = AllChannels());

class ArchiveCsvWriter {
 public:
  explicit ArchiveCsvWriter(std::vector<int> channels = AllChannels());

  void Append(const ArchivedFrame& frame, std::string& out) const;

 private:
  std::vector<int> channels_;
  // Each channel's value takes its text from one payload byte (or none):
  // 256 texts a channel, made once.
  std::array<std::array<std::string, 256>, kChannelCount> texts_;
};

}  // namespace zarvo
