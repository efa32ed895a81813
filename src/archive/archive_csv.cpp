#include "archive/archive_csv.h"

#include "decoder/display_format.h"

namespace zarvo {

std::string ArchiveCsvHeader() {
  std::string header = "utc,obc_time,pass";
  for (const Channel& channel : kChannels) header.append(",").append(channel.name);
  return header + "\n";
}

ArchiveCsvWriter::ArchiveCsvWriter() {
  for (const Channel& channel : kChannels) {
    for (int byte = 0; byte < 256; ++byte) {
      const double value = channel.payload_byte == 0 ? 0.0 : Convert(channel.conversion, byte);
      texts_[channel.number][byte] = FormatValue(channel.display, value, ".");
    }
  }
}

void ArchiveCsvWriter::Append(const ArchivedFrame& frame, std::string& out) const {
  if (frame.utc) out.append(UtcIsoText(*frame.utc));
  out.push_back(',');
  out.append(ObcTimeText(frame.raw_bytes));
  out.push_back(',');
  if (frame.utc) out.append(std::to_string(frame.pass));
  for (const Channel& channel : kChannels) {
    out.push_back(',');
    out.append(texts_[channel.number]
                     [channel.payload_byte == 0 ? 0 : frame.raw_bytes[channel.payload_byte - 1]]);
  }
  out.push_back('\n');
}

}  // namespace zarvo
