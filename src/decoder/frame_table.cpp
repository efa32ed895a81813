#include "decoder/frame_table.h"

namespace zarvo {

void DecodeFrameRecord(std::string_view payload_text, std::string_view stamp, FrameRecord& record) {
  const RawBytes raw_bytes = DecodePayload(payload_text);
  record.Value[0] = raw_bytes[0];
  record.Stamp.assign(stamp);
  record.Payload.assign(payload_text);
  record.ObcTime = ObcTimeText(raw_bytes);
  for (const Channel& channel : kChannels) {
    if (channel.number == 0 || channel.conversion == Conversion::kAlwaysZero) continue;
    record.Value[channel.number] = Convert(channel.conversion, raw_bytes[channel.payload_byte - 1]);
  }
}

const FrameRecord& FrameTable::Frames(int frame_number) const {
  static const FrameRecord kEmpty;
  if (frame_number < 1 || frame_number > kCapacity) return kEmpty;
  return frames_[frame_number - 1];
}

void FrameTable::StoreFrame(std::string_view FrameText, std::string_view stamp) {
  if (IsFull()) {
    ++not_kept_count_;
    return;
  }
  ++frame_count_;
  if (!IsHexPayload(FrameText)) ++not_hex_count_;
  DecodeFrameRecord(FrameText, stamp, frames_[frame_count_ - 1]);
}

}  // namespace zarvo
