#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "decoder/payload.h"
#include "decoder/utc_time.h"

namespace zarvo {

// One telemetry frame as it was received: what the archive is handed.
struct ReceivedFrame {
  std::string_view frame_text;  // un-escaped, type byte dropped: header, then payload text
  std::string_view stamp;       // the stamp text it was received under, as read
  std::string_view source;      // the log's absolute path, or the TNC's address
  bool live = false;            // heard by this station as it was sent
};

// Whether the archive keeps a frame: its payload text begins with 80 hex
// digits. Frames of other satellites are long enough for telemetry too.
bool IsArchivable(std::string_view payload_text);

// The on-board clock as one number that grows with it: the bytes of year,
// month, day, hour, minute and second, in that order, most significant
// first. Frames in the order they were sent mostly have growing keys, which
// keeps the archive's index of frames quick to extend.
std::int64_t ObcKey(const RawBytes& raw_bytes);

// The on-board clock read as UTC (year 2000 + the year byte), or nullopt
// when its bytes give no real date and time, as after a reset.
std::optional<UtcSeconds> ObcUtc(const RawBytes& raw_bytes);

// A frame's text apart from its 80 payload digits. Most frames of a station
// share a few of these, so the archive keeps each once and rebuilds a frame
// from it and the payload bytes, where the digits were upper case as the
// satellite sends them.
struct FrameWrapping {
  std::string_view head;  // the header before the payload text
  std::string_view tail;  // what follows the 80 digits
  bool rebuilds = false;  // head + UpperHex(payload) + tail gives the frame text back
};

// `frame_text` must hold an archivable payload (IsArchivable).
FrameWrapping WrappingOf(std::string_view frame_text, const RawBytes& raw_bytes);

// head + the payload bytes as 80 upper-case hex digits + tail.
std::string RebuildFrameText(std::string_view head, const RawBytes& raw_bytes,
                             std::string_view tail);

}  // namespace zarvo
