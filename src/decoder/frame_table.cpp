/*
 * Decodes telemetry frames into records and keeps them in a ring of at most kCapacity, where frame
 * N lives at slot (N - 1) % kCapacity and records are built only as slots are first used.
 */
#include "decoder/frame_table.h"

namespace zarvo {

const std::string& SharedStampText(const SharedStamp& stamp) {
  static const std::string kNoStamp;
  return stamp ? *stamp : kNoStamp;
}

const std::string& FrameRecord::Stamp() const { return SharedStampText(stamp); }

void DecodeFrameRecord(std::string_view payload_text, FrameRecord& record) {
  const RawBytes raw_bytes = DecodePayload(payload_text);
  record.Value[0] = raw_bytes[0];
  record.Payload.assign(payload_text);
  record.ObcTime = ObcTimeText(raw_bytes);
  for (const Channel& channel : kChannels) {
    if (channel.number == 0 || channel.conversion == Conversion::kAlwaysZero) continue;
    record.Value[channel.number] = Convert(channel.conversion, raw_bytes[channel.payload_byte - 1]);
  }
}

const FrameRecord& FrameTable::Frames(int frame_number) const {
  static const FrameRecord kEmpty;
  // Once live frames outnumber the table, only the frames held have records.
  const bool known = frame_count_ > kCapacity
                         ? frame_number >= FirstFrame() && frame_number <= frame_count_
                         : frame_number >= 1 && frame_number <= kCapacity;
  if (!known) return kEmpty;
  // With 1500 frames stored, FirstFrame is 501 and frame 501 sits at slot 500; a slot not yet
  // built gives the empty record.
  const auto index = static_cast<std::size_t>((frame_number - 1) % kCapacity);
  return index < frames_.size() ? frames_[index] : kEmpty;
}

int FrameTable::StoreFrame(std::string_view FrameText, SharedStamp stamp) {
  if (IsFull()) return 0;
  const auto index = static_cast<std::size_t>(frame_count_++ % kCapacity);
  // Slots are built in order, so a first-used index equals the vector's size; later turns reuse
  // the record, frame 1001 overwriting frame 1.
  if (index == frames_.size()) frames_.emplace_back();
  FrameRecord& record = frames_[index];
  record.stamp = std::move(stamp);
  DecodeFrameRecord(FrameText, record);
  return frame_count_;
}

}  // namespace zarvo
