#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "decoder/file_descriptor.h"
#include "decoder/file_error.h"

namespace zarvo {

// The text of the time-stamp frame recorded before each received packet:
// "YYYY-MM-DD HH:MM:SS", the UTC time of reception.
std::string ReceptionStampText(std::chrono::system_clock::time_point received);

// The name of a log recorded from `start` on: zarvo-YYYYMMDD-HHMMSS.kss, UTC.
std::string RecordedLogName(std::chrono::system_clock::time_point start);

// What the log holds for one received packet: the time-stamp frame
// C0 00 stamp C0, then the packet's KISS frame exactly as the TNC sent it
// (type byte and escapes as received) between its own FENDs, so that the
// log reads back frame for frame.
std::string RecordedPacket(std::string_view received_frame, std::string_view stamp_text);

// Appends to a KISS log, each piece handed to the operating system before
// Append returns, so a crash of the program loses nothing written. After a
// failure the file is opened afresh on the next Append: a folder that comes
// back or a disk with room again is written to.
class KissRecorder {
 public:
  explicit KissRecorder(std::string path) : path_(std::move(path)) {}

  const std::string& Path() const { return path_; }
  std::optional<FileError> Append(std::string_view bytes);
  // Waits until what was appended is on the disk itself.
  void Sync();

 private:
  std::string path_;
  std::optional<FileDescriptor> fd_;  // open while writes succeed
};

}  // namespace zarvo
