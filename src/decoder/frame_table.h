#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "decoder/channel_table.h"
#include "decoder/payload.h"

namespace zarvo {

// A reception time stamp's text, shared by every record received under it:
// a stamp may be long, and a thousand copies of it would not be.
using SharedStamp = std::shared_ptr<const std::string>;

// The stamp's text; empty for none.
const std::string& SharedStampText(const SharedStamp& stamp);

// One decoded telemetry frame.
struct FrameRecord {
  std::array<double, kChannelCount> Value{};  // indexed by channel number
  std::string ObcTime;                        // on-board clock text
  std::string Payload;                        // the hex text after the header, whole
  SharedStamp stamp;                          // empty in a record never written

  // The reception time stamp.
  const std::string& Stamp() const;
};

// Fills the values, clock text and payload of `record` from a frame's payload
// text. Channels that take no payload byte are left untouched, so they stay 0.
void DecodeFrameRecord(std::string_view payload_text, FrameRecord& record);

// The frames of one load, numbered from 1.
//
// A reset only sets FrameCount back to 0: the records keep their contents,
// since the grid may still show a record beyond the count while the frame
// selector points at it.
class FrameTable {
 public:
  static constexpr int kCapacity = 1000;

  FrameTable() : frames_(kCapacity) {}

  void Reset() { frame_count_ = 0; }

  int FrameCount() const { return frame_count_; }
  bool IsFull() const { return frame_count_ == kCapacity; }

  // The record numbered `frame_number` (1 to kCapacity), whatever the count;
  // any other number gives an empty record.
  const FrameRecord& Frames(int frame_number) const;

  // Appends a record for a telemetry frame's payload text and the stamp it
  // was received under. Returns its frame number, or 0 when the table is full
  // and the frame cannot be kept.
  int StoreFrame(std::string_view FrameText, SharedStamp stamp);
  // The same for a stamp no other record shares yet.
  int StoreFrame(std::string_view FrameText, std::string_view stamp) {
    return StoreFrame(FrameText, std::make_shared<const std::string>(stamp));
  }

 private:
  std::vector<FrameRecord> frames_;
  int frame_count_ = 0;
};

}  // namespace zarvo
