/*
 * Builds the bytes and path of a station log and appends packets to that log through a descriptor
 * held open across calls. Append first checks that the open file still bears the log's name and
 * reopens when it does not, then writes the packet, cutting the file back to its earlier size if
 * the write fails. Fail closes the descriptor and counts the packet, so the next Append tries to
 * open again. The note functions build messages from the recorder's path, error and count.
 */
#include "decoder/kiss_recorder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "decoder/kiss_splitter.h"
#include "decoder/output_file.h"
#include "decoder/utc_time.h"

namespace zarvo {

std::string ReceptionStampText(std::chrono::system_clock::time_point received) {
  return UtcStampText(std::chrono::floor<std::chrono::seconds>(received));
}

std::string DailyLogPath(std::string_view folder, std::chrono::system_clock::time_point received) {
  const std::string day =
      UtcFileNameText(std::chrono::floor<std::chrono::seconds>(received)).substr(0, 8);
  std::string path(folder);
  // A slash is added only to a non-empty folder that lacks one: "logs" gives "logs/zarvo-…", and
  // "" leaves the bare file name.
  if (!path.empty() && path.back() != '/') path += '/';
  return path + "zarvo-" + day + ".kss";
}

std::string RecordedPacket(std::string_view received_frame, std::string_view stamp_text) {
  std::string bytes;
  // Five bytes beyond the two texts: the stamp frame's two FENDs and type byte, and the packet
  // frame's two FENDs.
  bytes.reserve(received_frame.size() + stamp_text.size() + 5);
  bytes.push_back(static_cast<char>(kFend));
  bytes.push_back('\0');  // data frame on port 0
  bytes.append(stamp_text);
  bytes.push_back(static_cast<char>(kFend));
  bytes.push_back(static_cast<char>(kFend));
  bytes.append(received_frame);
  bytes.push_back(static_cast<char>(kFend));
  return bytes;
}

namespace {

std::string PacketsText(long long count) {
  return std::to_string(count) + (count == 1 ? " packet" : " packets");
}

}  // namespace

std::optional<FileError> KissRecorder::Open() {
  // O_APPEND puts every write at the current end of the file.
  const int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
  if (fd < 0) return FileError{path_, "written", std::strerror(errno)};
  fd_.emplace(fd);
  return std::nullopt;
}

bool KissRecorder::StillNamed() const {
  struct stat named {};
  struct stat open {};
  // A path that can no longer be stat'ed counts as not named, as does one whose device or inode
  // differs from the open file's.
  return ::stat(path_.c_str(), &named) == 0 && ::fstat(fd_->get(), &open) == 0 &&
         named.st_dev == open.st_dev && named.st_ino == open.st_ino;
}

RecordResult KissRecorder::Fail(FileError error) {
  fd_.reset();
  error_ = std::move(error);
  // The count is never reset here, so it adds up every packet lost over the recording.
  ++unrecorded_;
  return RecordResult::kFailed;
}

RecordResult KissRecorder::Append(std::string_view packet) {
  bool new_file = false;
  // kWrittenToNewFile is reported only when an open file lost its name; a reopen after a failure
  // reports plain kWritten.
  if (fd_ && !StillNamed()) {
    fd_.reset();
    new_file = true;
  }
  if (!fd_) {
    if (auto error = Open()) return Fail(std::move(*error));
  }
  const auto failed = [this](int error) {
    return Fail(FileError{path_, "written", std::strerror(error)});
  };
  struct stat before {};
  // The size taken here is what ftruncate restores if the write fails.
  if (::fstat(fd_->get(), &before) != 0) return failed(errno);
  if (const int error = WriteAll(fd_->get(), packet)) {
    // A piece of the packet would take the next packet's stamp as its own.
    [[maybe_unused]] const int cut = ::ftruncate(fd_->get(), before.st_size);
    return failed(error);
  }
  // Error() is cleared on success, so it describes only a failure still going on.
  error_.reset();
  return new_file ? RecordResult::kWrittenToNewFile : RecordResult::kWritten;
}

std::optional<FileError> KissRecorder::Sync() {
  // With no file open there is nothing to sync, and no error is returned.
  if (!fd_ || ::fsync(fd_->get()) == 0) return std::nullopt;
  sync_failed_ = true;
  return FileError{path_, "written to the disk", std::strerror(errno)};
}

std::string RecordFailedNote(const KissRecorder& recorder) {
  std::string note = recorder.Error() ? recorder.Error()->Message() : recorder.Path();
  return note + " (" + PacketsText(recorder.UnrecordedCount()) + " not recorded)";
}

std::string RecordResumedNote(const KissRecorder& recorder) {
  return recorder.Path() + " is written again (" + PacketsText(recorder.UnrecordedCount()) +
         " could not be recorded)";
}

std::string RecordLostNote(const KissRecorder& recorder) {
  return recorder.Path() + ": " + PacketsText(recorder.UnrecordedCount()) +
         " could not be recorded";
}

std::string RecordNewFileNote(const KissRecorder& recorder) {
  return recorder.Path() + " was removed or replaced; recording into a new " + recorder.Path();
}

}  // namespace zarvo
