#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "decoder/channel_table.h"
#include "decoder/payload.h"

namespace zarvo {

// One decoded telemetry frame.
struct FrameRecord {
  std::array<double, kChannelCount> Value{};  // indexed by channel number
  std::string ObcTime;                        // on-board clock text
  std::string Payload;                        // the hex text after the header, whole
  std::string Stamp;                          // reception time stamp
};

// Fills `record` from a frame's payload text and the stamp it was received
// under. Channels that take no payload byte are left untouched, so they stay 0.
void DecodeFrameRecord(std::string_view payload_text, std::string_view stamp, FrameRecord& record);

// The frames of one load, numbered from 1, and the latest time stamp seen.
//
// A reset only sets FrameCount back to 0: the records keep their contents,
// since the grid may still show a record beyond the count while the frame
// selector points at it.
class FrameTable {
 public:
  static constexpr int kCapacity = 1000;

  FrameTable() : frames_(kCapacity) {}

  void Reset() {
    frame_count_ = 0;
    not_kept_count_ = 0;
    not_hex_count_ = 0;
    cut_short_count_ = 0;
  }

  int FrameCount() const { return frame_count_; }
  bool IsFull() const { return frame_count_ == kCapacity; }

  // Telemetry frames read while the table was full, since the last reset.
  long long NotKeptCount() const { return not_kept_count_; }

  // Frames kept since the last reset whose payload is not hex text
  // (IsHexPayload): a log of another satellite, not ZARVO telemetry.
  int NotHexCount() const { return not_hex_count_; }

  // Logs read since the last reset that ended inside a frame: cut short
  // while being written or copied. Their last frame is read as far as it goes.
  int CutShortCount() const { return cut_short_count_; }
  void CountCutShortLog() { ++cut_short_count_; }

  // The record numbered `frame_number` (1 to kCapacity), whatever the count;
  // any other number gives an empty record.
  const FrameRecord& Frames(int frame_number) const;

  // The latest time-stamp text, kept by the reader at the end of each log.
  // Not reset by a new load: frames before the first stamp of a file take the
  // stamp last seen.
  const std::string& StampText() const { return stamp_text_; }
  void SetStampText(std::string_view text) { stamp_text_.assign(text); }

  // Appends a record for a telemetry frame's payload text and the stamp it
  // was received under; when the table is full the frame is only counted.
  void StoreFrame(std::string_view FrameText, std::string_view stamp);
  // The same, stamped with StampText.
  void StoreFrame(std::string_view FrameText) { StoreFrame(FrameText, stamp_text_); }

 private:
  std::vector<FrameRecord> frames_;
  int frame_count_ = 0;
  long long not_kept_count_ = 0;
  int not_hex_count_ = 0;
  int cut_short_count_ = 0;
  std::string stamp_text_;
};

}  // namespace zarvo
