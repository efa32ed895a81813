#include "decoder/file_blocks.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

#include "decoder/file_descriptor.h"

namespace zarvo {
namespace {

// Large enough that system calls and the hand-over between the two threads
// do not count, small enough to stay in cache.
constexpr std::size_t kBlockBytes = 1024 * 1024;

struct Block {
  // Left uninitialised: only what a read filled is ever looked at, and a
  // small log should not pay for touching the whole block.
  std::unique_ptr<char[]> bytes{new char[kBlockBytes]};
  std::size_t count = 0;  // a count below kBlockBytes marks the file's end
  int error = 0;          // errno of a failed read

  bool IsLast() const { return error != 0 || count < kBlockBytes; }
  std::string_view Bytes() const { return {bytes.get(), count}; }
};

// Fills the whole block unless the file ends first.
void Fill(int fd, Block& block) {
  block.count = 0;
  block.error = 0;
  while (block.count < kBlockBytes) {
    const ssize_t count = ::read(fd, block.bytes.get() + block.count, kBlockBytes - block.count);
    if (count == 0) return;
    if (count < 0) {
      if (errno == EINTR) continue;
      block.error = errno;
      return;
    }
    block.count += static_cast<std::size_t>(count);
  }
}

// Two blocks in turn: a second thread fills one while the caller works on
// the other.
class ReadAhead {
 public:
  ReadAhead(int fd, Block first) : fd_(fd) {
    blocks_[0] = std::move(first);
    filled_[0] = true;
    reader_ = std::jthread([this] { FillInTurn(); });
  }
  ReadAhead(const ReadAhead&) = delete;
  ReadAhead& operator=(const ReadAhead&) = delete;
  ~ReadAhead() {
    {
      const std::lock_guard lock(mutex_);
      stopped_ = true;
    }
    changed_.notify_all();
  }

  // Hands the blocks to `consume` in order, until it returns false; returns
  // the errno of a failed read.
  int ConsumeAll(const std::function<bool(std::string_view)>& consume) {
    for (std::size_t turn = 0;; turn ^= 1) {
      {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return filled_[turn]; });
      }
      const Block& block = blocks_[turn];
      if (block.error != 0) return block.error;
      const bool go_on = block.count == 0 || consume(block.Bytes());
      const bool last = block.IsLast() || !go_on;
      {
        const std::lock_guard lock(mutex_);
        filled_[turn] = false;
      }
      changed_.notify_all();
      if (last) return 0;
    }
  }

 private:
  void FillInTurn() {
    for (std::size_t turn = 1;; turn ^= 1) {
      {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return stopped_ || !filled_[turn]; });
        if (stopped_) return;
      }
      Fill(fd_, blocks_[turn]);
      const bool last = blocks_[turn].IsLast();
      {
        const std::lock_guard lock(mutex_);
        filled_[turn] = true;
      }
      changed_.notify_all();
      if (last) return;
    }
  }

  const int fd_;
  std::array<Block, 2> blocks_;
  std::array<bool, 2> filled_{};  // guarded by mutex_
  bool stopped_ = false;          // guarded by mutex_
  std::mutex mutex_;
  std::condition_variable changed_;
  std::jthread reader_;  // last: joined before the rest goes away
};

// Opens a log for reading. Only files and pipes are logs: a folder or a device
// (chosen through "All Files") is refused before anything is read, and a pipe
// without a writer reads as empty instead of blocking the caller.
// Returns the open descriptor, or -1 and why not.
std::pair<int, std::string> OpenLog(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return {-1, std::strerror(errno)};
  std::string reason;
  struct stat status {};
  if (::fstat(fd, &status) != 0) {
    reason = std::strerror(errno);
  } else if (S_ISDIR(status.st_mode)) {
    reason = std::strerror(EISDIR);
  } else if (!S_ISREG(status.st_mode) && !S_ISFIFO(status.st_mode)) {
    reason = "not a file but a device";
  } else if (::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
    reason = std::strerror(errno);
  } else {
    return {fd, {}};
  }
  ::close(fd);
  return {-1, reason};
}

}  // namespace

std::optional<FileError> ReadFileInBlocks(const std::string& path,
                                          const std::function<bool(std::string_view)>& consume) {
  auto [fd, reason] = OpenLog(path);
  const FileDescriptor file(fd);
  if (file.get() < 0) return FileError{path, "read", std::move(reason)};

  Block first;
  Fill(file.get(), first);
  int error = first.error;
  if (error == 0 && first.IsLast()) {
    // Most logs fit one block: no second thread for them.
    if (first.count > 0) consume(first.Bytes());
  } else if (error == 0) {
    error = ReadAhead(file.get(), std::move(first)).ConsumeAll(consume);
  }
  if (error != 0) return FileError{path, "read", std::strerror(error)};
  return std::nullopt;
}

}  // namespace zarvo
