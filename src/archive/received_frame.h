#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "decoder/payload.h"
#include "decoder/utc_time.h"

namespace zarvo {

// One telemetry frame as it was received: what the archive is handed. One
// station's frame of one stamp second (or, for a stamp that reads as no UTC,
// of one stamp text) is one reception, whatever logs or TNCs it is read from.
struct ReceivedFrame {
  std::string_view frame_text;    // un-escaped, type byte dropped: header, then payload text
  std::string_view stamp;         // the stamp text it was received under, as read
  std::string_view source;        // the log's absolute path, or the TNC's address
  bool live = false;              // heard by this station as it was sent
  std::string_view station = {};  // "": this station; else the callsign whose log it is
};

// Whether the archive keeps a frame: its payload text begins with 80 hex
// digits. Frames of other satellites are long enough for telemetry too.
bool IsArchivable(std::string_view payload_text);

// A frame's key in the archive: the on-board clock's bytes of year, month,
// day, hour, minute and second, most significant first, then 16 bits of a
// hash of all 40 bytes. Frames in the order they were sent mostly have
// growing keys, which keeps the index quick to extend; frames of one second
// rarely share a key, and where they do, their payloads tell them apart.
// Kept in archives: never to change.
std::int64_t FrameKey(const RawBytes& raw_bytes);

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
