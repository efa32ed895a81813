#include "decoder/kiss_recorder.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "decoder/kiss_splitter.h"
#include "decoder/utc_time.h"

namespace zarvo {

std::string ReceptionStampText(std::chrono::system_clock::time_point received) {
  return UtcStampText(std::chrono::floor<std::chrono::seconds>(received));
}

std::string RecordedLogName(std::chrono::system_clock::time_point start) {
  return "zarvo-" + UtcFileNameText(std::chrono::floor<std::chrono::seconds>(start)) + ".kss";
}

std::string RecordedPacket(std::string_view received_frame, std::string_view stamp_text) {
  std::string bytes;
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

std::optional<FileError> KissRecorder::Append(std::string_view bytes) {
  const auto fail = [this](int error) {
    fd_.reset();
    return FileError{path_, "written", std::strerror(error)};
  };
  if (!fd_) {
    const int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    if (fd < 0) return fail(errno);
    fd_.emplace(fd);
  }
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd_->get(), bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return fail(errno);
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return std::nullopt;
}

void KissRecorder::Sync() {
  if (fd_) ::fsync(fd_->get());
}

}  // namespace zarvo
