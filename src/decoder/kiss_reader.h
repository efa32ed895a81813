#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "decoder/frame_table.h"
#include "decoder/kiss_splitter.h"

namespace zarvo {

// A frame of this many bytes or more, type byte included, is telemetry.
inline constexpr std::size_t kTelemetryMinFrameBytes = 78;
// The AX.25 header (two addresses, control, protocol id) before the payload.
inline constexpr std::size_t kHeaderBytes = 16;

struct ReadError {
  std::string path;
  std::string reason;

  std::string Message() const { return path + ": " + reason; }
};

// Acts on the frames of a KISS log as the station's log format asks: a frame
// whose text begins with "201" is the current time stamp; a frame of 78 bytes
// or more is telemetry, handed on as its payload text (the text after the type
// byte and the 16 header bytes). A frame can be both; the stamp comes first.
//
// Sink needs OnStamp(std::string_view text) and OnTelemetry(std::string_view
// payload_text); the views live until the call returns.
template <class Sink>
class KissLogReader {
 public:
  explicit KissLogReader(Sink& sink) : sink_(sink) {}

  void Feed(std::string_view chunk) {
    splitter_.Feed(chunk, [this](std::string_view frame) { OnFrame(frame); });
  }
  void Finish() {
    splitter_.Finish([this](std::string_view frame) { OnFrame(frame); });
  }

 private:
  void OnFrame(std::string_view escaped_frame) {
    const std::string_view frame = Unescape(escaped_frame, scratch_);
    if (frame.empty()) return;  // not even a type byte
    const std::string_view text = frame.substr(1);
    if (text.starts_with("201")) sink_.OnStamp(text);
    if (frame.size() >= kTelemetryMinFrameBytes) sink_.OnTelemetry(text.substr(kHeaderBytes));
  }

  Sink& sink_;
  KissSplitter splitter_;
  std::string scratch_;
};

// Reads a file from start to end in large blocks, handing each to `consume`.
// Memory stays flat whatever the file's size.
std::optional<ReadError> ReadFileInBlocks(const std::string& path,
                                          const std::function<void(std::string_view)>& consume);

// Reads one KISS log into `table`, appending to what the table holds; the
// caller resets the table before a load. An error names the path and the
// reason; frames read before a failure stay in the table.
std::optional<ReadError> ReadKissFile(const std::string& path, FrameTable& table);

}  // namespace zarvo
