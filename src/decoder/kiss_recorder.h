#pragma once

#include <sys/types.h>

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

// The log of the UTC day of `received` in `folder`: FOLDER/zarvo-YYYYMMDD.kss.
std::string DailyLogPath(std::string_view folder, std::chrono::system_clock::time_point received);

// What the log holds for one received packet: the time-stamp frame
// C0 00 stamp C0, then the packet's KISS frame exactly as the TNC sent it
// (type byte and escapes as received) between its own FENDs, so that the
// log reads back frame for frame.
std::string RecordedPacket(std::string_view received_frame, std::string_view stamp_text);

// What became of one packet handed to the recorder.
enum class RecordResult {
  kWritten,
  // Written, into a new file: the one recorded so far was removed or
  // replaced under the same name.
  kWrittenToNewFile,
  kFailed,
};

// Appends packets to a KISS log, each handed to the operating system before
// Append returns, so a crash of the program loses nothing written. A packet
// is recorded whole or not at all: a write that fails half-way (a full disk)
// is cut back, so the next packet keeps its own stamp. After a failure each
// packet tries again: a folder that comes back or a disk with room again is
// written to. Nothing is written to a file that no longer has the log's
// name: that is noticed on the next packet and a new file made.
class KissRecorder {
 public:
  explicit KissRecorder(std::string path) : path_(std::move(path)) {}

  const std::string& Path() const { return path_; }
  // Opens the log, creating it when it is not there yet, so that a path that
  // cannot be written is known before the first packet.
  std::optional<FileError> Open();
  RecordResult Append(std::string_view packet);
  // Waits until what was appended is on the disk itself.
  std::optional<FileError> Sync();

  // Why the last packet could not be recorded, while packets fail.
  const std::optional<FileError>& Error() const { return error_; }
  long long UnrecordedCount() const { return unrecorded_; }
  // Whether anything was lost: a packet not recorded, or a failed sync.
  bool Failed() const { return unrecorded_ > 0 || sync_failed_; }

 private:
  // Whether `fd_` is still the file `path_` names.
  bool StillNamed() const;
  RecordResult Fail(FileError error);

  std::string path_;
  std::optional<FileDescriptor> fd_;  // open while writes succeed
  std::optional<FileError> error_;
  long long unrecorded_ = 0;
  bool sync_failed_ = false;
};

// The notes a recording gives when its state changes: "PATH could not be
// written: REASON (N packets not recorded)", "PATH is written again (N
// packets could not be recorded)", "PATH was removed or replaced; recording
// into a new PATH".
std::string RecordFailedNote(const KissRecorder& recorder);
std::string RecordResumedNote(const KissRecorder& recorder);
std::string RecordNewFileNote(const KissRecorder& recorder);
// At the end of a recording that lost packets: "PATH: N packets could not be
// recorded".
std::string RecordLostNote(const KissRecorder& recorder);

}  // namespace zarvo
