/*
 * Follows a regular file that keeps growing, reading from a saved offset on each ReadNew and
 * handing new bytes to a listener. Each look stats the path, and Restart compares its device,
 * inode, size and the last bytes read with what was recorded, reopening from offset 0 when they
 * differ. Failures are told once per distinct reason through Fail, and a later successful look
 * reports recovery.
 */
#include "decoder/growing_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace zarvo {
namespace {

constexpr std::size_t kReadBlock = 1024 * 1024;

// Why a file of this kind cannot be followed, or nothing.
std::optional<std::string> NotFollowable(const struct stat& status) {
  if (S_ISREG(status.st_mode)) return std::nullopt;
  if (S_ISDIR(status.st_mode)) return std::string(std::strerror(EISDIR));
  if (S_ISFIFO(status.st_mode)) return std::string("a pipe, not a log file that can be followed");
  return std::string("not a file but a device");
}

// Reads up to `size` bytes at `offset`; the errno of a failure, or 0.
int ReadAt(int fd, char* into, std::size_t size, off_t offset, std::size_t& count) {
  count = 0;
  while (count < size) {
    const ssize_t got = ::pread(fd, into + count, size - count, offset + static_cast<off_t>(count));
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    count += static_cast<std::size_t>(got);
  }
  return 0;
}

}  // namespace

std::optional<std::string> GrowingLog::Open() {
  // Not blocking: a pipe that took the log's place must not hang the program.
  const int fd = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return std::string(std::strerror(errno));
  FileDescriptor file(fd);
  struct stat status {};
  if (::fstat(fd, &status) != 0) return std::string(std::strerror(errno));
  if (auto reason = NotFollowable(status)) return reason;
  fd_.emplace(file.release());
  device_ = status.st_dev;
  inode_ = status.st_ino;
  offset_ = 0;
  fingerprint_.clear();
  return std::nullopt;
}

std::optional<std::string_view> GrowingLog::Restart(const struct stat& named) {
  if (named.st_dev != device_ || named.st_ino != inode_) return "was replaced";
  if (named.st_size < offset_) return "shrank";
  // Nothing read yet means nothing to compare.
  if (fingerprint_.empty()) return std::nullopt;
  std::string now(fingerprint_.size(), '\0');
  std::size_t count = 0;
  // The fingerprint is the bytes just before offset_: with offset_ 1000 and 64 bytes held, it
  // rereads 936 to 999; a short read means the file lost them.
  const off_t at = offset_ - static_cast<off_t>(fingerprint_.size());
  if (ReadAt(fd_->get(), now.data(), now.size(), at, count) != 0 || count != now.size() ||
      now != fingerprint_) {
    return "was rewritten";
  }
  return std::nullopt;
}

void GrowingLog::Fail(const GrowingLogListener& listener, std::string reason) {
  // The file stays open: when a log comes back under the name, comparing it
  // with this one tells whether it is the same.
  if (failure_ == reason) return;
  failure_ = reason;
  listener.failed(FileError{path_, "read", std::move(reason)});
}

void GrowingLog::ReadNew(const GrowingLogListener& listener) {
  struct stat named {};
  // stat on the path rather than fstat on the open file, so a file moved in under the name is seen
  // and Restart can tell it apart.
  if (::stat(path_.c_str(), &named) != 0) return Fail(listener, std::strerror(errno));
  if (auto reason = NotFollowable(named)) return Fail(listener, std::move(*reason));

  if (fd_) {
    if (const auto reason = Restart(named)) {
      fd_.reset();
      listener.restarted(*reason);
    }
  }
  if (!fd_) {
    if (auto reason = Open()) return Fail(listener, std::move(*reason));
  }
  // Reaching here means the file is open and followable, which ends any failure told before.
  if (failure_) {
    failure_.reset();
    listener.recovered();
  }

  if (!block_) block_.reset(new char[kReadBlock]);
  for (;;) {
    std::size_t count = 0;
    if (const int error = ReadAt(fd_->get(), block_.get(), kReadBlock, offset_, count)) {
      return Fail(listener, std::strerror(error));
    }
    // A read of 0 means the file has nothing past offset_ yet.
    if (count == 0) return;
    const std::string_view bytes(block_.get(), count);
    offset_ += static_cast<off_t>(count);
    // Keeps the last kFingerprintBytes read across blocks: 50 held plus 30 new makes 80, and the
    // first 16 are dropped.
    if (count >= kFingerprintBytes) {
      fingerprint_.assign(bytes.substr(count - kFingerprintBytes));
    } else {
      fingerprint_.append(bytes);
      if (fingerprint_.size() > kFingerprintBytes) {
        fingerprint_.erase(0, fingerprint_.size() - kFingerprintBytes);
      }
    }
    listener.appended(bytes);
  }
}

}  // namespace zarvo
