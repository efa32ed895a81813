/*
 * Writes archived frames as CSV lines. ArchiveCsvWriter is built once for a list of channel
 * numbers and formats, for each, the text of all 256 values its payload byte can take. Append then
 * only picks stored texts for each frame, after its time, on-board clock and pass.
 */
#include "archive/archive_csv.h"

#include "decoder/display_format.h"

namespace zarvo {

std::vector<int> AllChannels() {
  std::vector<int> channels;
  for (const Channel& channel : kChannels) channels.push_back(channel.number);
  return channels;
}

std::string ArchiveCsvHeader(const std::vector<int>& channels) {
  std::string header = "utc,obc_time,pass";
  for (const int channel : channels) header.append(",").append(kChannels[channel].name);
  return header + "\n";
}

ArchiveCsvWriter::ArchiveCsvWriter(std::vector<int> channels) : channels_(std::move(channels)) {
  for (const int number : channels_) {
    const Channel& channel = kChannels[number];
    for (int byte = 0; byte < 256; ++byte) {
      const double value = channel.payload_byte == 0 ? 0.0 : Convert(channel.conversion, byte);
      texts_[number][byte] = FormatValue(channel.display, value, ".");
    }
  }
}

void ArchiveCsvWriter::Append(const ArchivedFrame& frame, std::string& out) const {
  if (frame.utc) out.append(UtcIsoText(*frame.utc));
  out.push_back(',');
  out.append(ObcTimeText(frame.raw_bytes));
  out.push_back(',');
  // The pass is written only with a time, so an untimed frame (pass 0) leaves both fields empty.
  if (frame.utc) out.append(std::to_string(frame.pass));
  for (const int number : channels_) {
    const int byte = kChannels[number].payload_byte;
    out.push_back(',');
    // payload_byte counts from 1, so byte 3 reads raw_bytes[2]; a channel of payload_byte 0 always
    // takes the text of 0.0, kept at index 0.
    out.append(texts_[number][byte == 0 ? 0 : frame.raw_bytes[byte - 1]]);
  }
  out.push_back('\n');
}

}  // namespace zarvo
