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

// Which frames a table keeps once it holds kCapacity of them.
enum class TableKeeps {
  kFirstFrames,   // a load of logs: the first ones; later frames are refused
  kNewestFrames,  // live reception: the newest ones; the oldest give way
};

// The frames of one load, numbered from 1 in the order they came.
//
// A reset only sets FrameCount back to 0: the records keep their contents,
// since the grid may still show a record beyond the count while the frame
// selector points at it. A table that keeps the newest frames holds the
// numbers FirstFrame() to FrameCount(), at most kCapacity of them.
class FrameTable {
 public:
  static constexpr int kCapacity = 1000;

  // Room for every record, made as frames come: most loads hold fewer.
  FrameTable() { frames_.reserve(kCapacity); }

  void Reset(TableKeeps keeps = TableKeeps::kFirstFrames) {
    frame_count_ = 0;
    keeps_ = keeps;
  }

  // The number of the last frame stored: the frames that came, all told.
  int FrameCount() const { return frame_count_; }
  // The number of the oldest frame held: 1 unless newer frames took the
  // place of older ones.
  int FirstFrame() const { return frame_count_ > kCapacity ? frame_count_ - kCapacity + 1 : 1; }
  // Whether a frame would be refused.
  bool IsFull() const { return keeps_ == TableKeeps::kFirstFrames && frame_count_ == kCapacity; }

  // The record numbered `frame_number`: from 1 to kCapacity whatever the
  // count, or one of the frames held; any other number gives an empty record.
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
  std::vector<FrameRecord> frames_;  // frame N in frames_[(N - 1) % kCapacity], once stored
  int frame_count_ = 0;
  TableKeeps keeps_ = TableKeeps::kFirstFrames;
};

}  // namespace zarvo
