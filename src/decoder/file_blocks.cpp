/*
 * Reads a log in large blocks and hands them in order to a consumer. Open admits only regular
 * files and pipes. ReadToEnd fills a first block itself and, only for a log longer than one block,
 * lets ReadAhead's second thread fill one of two blocks while the caller consumes the other; the
 * two sides pass the blocks back and forth through flags under one mutex. ReadRange reads a
 * stretch with pread, and ReadInPlace slices a shared mapping instead, or falls back to ReadRange
 * when there is none.
 */
#include "decoder/file_blocks.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

namespace zarvo {
namespace {

// Left uninitialised: only what a read filled is ever looked at, and a small
// log should not pay for touching the whole block.
std::unique_ptr<char[]> NewBlock(std::size_t bytes) { return std::unique_ptr<char[]>(new char[bytes]); }

// A buffer reused for each fill; Fill resets count and error before reading into it.
struct Block {
  std::unique_ptr<char[]> bytes = NewBlock(kLogBlockBytes);
  std::size_t count = 0;  // a count below kLogBlockBytes marks the file's end
  int error = 0;          // errno of a failed read

  // A file whose length is an exact multiple of the block ends with a block of count 0: a 2 MiB
  // log gives two full blocks, then an empty last one.
  bool IsLast() const { return error != 0 || count < kLogBlockBytes; }
  std::string_view Bytes() const { return {bytes.get(), count}; }
};

// Fills the whole block unless the file ends first.
void Fill(int fd, Block& block) {
  block.count = 0;
  block.error = 0;
  while (block.count < kLogBlockBytes) {
    const ssize_t count = ::read(fd, block.bytes.get() + block.count, kLogBlockBytes - block.count);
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
  // The caller has already filled the first block, so slot 0 starts filled and the reader begins
  // at slot 1.
  ReadAhead(int fd, Block first) : fd_(fd) {
    blocks_[0] = std::move(first);
    filled_[0] = true;
    reader_ = std::jthread([this] { FillInTurn(); });
  }
  ReadAhead(const ReadAhead&) = delete;
  ReadAhead& operator=(const ReadAhead&) = delete;
  // Wakes a reader waiting for a free slot so it returns; reader_, declared last, is destroyed and
  // joined before the blocks and mutex go.
  ~ReadAhead() {
    {
      const std::lock_guard lock(mutex_);
      stopped_ = true;
    }
    changed_.notify_all();
  }

  // Hands the blocks to `consume` in order, until it returns false; returns
  // the errno of a failed read.
  int ConsumeAll(const BlockConsumer& consume) {
    for (std::size_t turn = 0;; turn ^= 1) {
      {
        std::unique_lock lock(mutex_);
        // Once this slot is filled, the block is read without the lock: the reader leaves it alone
        // until its flag is cleared.
        changed_.wait(lock, [&] { return filled_[turn]; });
      }
      const Block& block = blocks_[turn];
      // Returning early may leave the reader waiting for a slot; the destructor's stopped_
      // releases it.
      if (block.error != 0) return block.error;
      // An empty last block is not handed on, so the consumer only ever sees bytes.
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

}  // namespace

std::variant<LogFile, FileError> LogFile::Open(const std::string& path) {
  const auto refused = [&path](std::string reason) {
    return FileError{path, "read", std::move(reason)};
  };
  // O_NONBLOCK keeps opening a pipe with no writer from waiting for one; it is cleared below so
  // reads block as usual.
  FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (fd.get() < 0) return refused(std::strerror(errno));
  struct stat status {};
  if (::fstat(fd.get(), &status) != 0) return refused(std::strerror(errno));
  if (S_ISDIR(status.st_mode)) return refused(std::strerror(EISDIR));
  if (!S_ISREG(status.st_mode) && !S_ISFIFO(status.st_mode)) {
    return refused("not a file but a device");
  }
  if (::fcntl(fd.get(), F_SETFL, ::fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK) != 0) {
    return refused(std::strerror(errno));
  }
  const bool seekable = S_ISREG(status.st_mode);
  return LogFile(std::move(fd), seekable, seekable ? static_cast<std::uint64_t>(status.st_size) : 0);
}

int LogFile::ReadToEnd(const BlockConsumer& consume) const {
  Block first;
  Fill(fd_.get(), first);
  if (first.error != 0) return first.error;
  if (first.IsLast()) {
    // Most logs fit one block: no second thread for them.
    if (first.count > 0) consume(first.Bytes());
    return 0;
  }
  return ReadAhead(fd_.get(), std::move(first)).ConsumeAll(consume);
}

int LogFile::ReadRange(std::uint64_t begin, std::uint64_t end, const BlockConsumer& consume,
                       std::size_t block_bytes) const {
  if (begin >= end) return 0;
  // The buffer never exceeds the range: bytes [0, 100) allocate 100 bytes, not 1 MiB.
  block_bytes = static_cast<std::size_t>(std::min<std::uint64_t>(block_bytes, end - begin));
  const std::unique_ptr<char[]> block = NewBlock(block_bytes);
  for (std::uint64_t offset = begin; offset < end;) {
    const auto wanted = static_cast<std::size_t>(std::min<std::uint64_t>(block_bytes, end - offset));
    std::size_t count = 0;
    while (count < wanted) {
      // pread takes its own offset and leaves the descriptor's position alone, so threads can read
      // ranges at once.
      const ssize_t read = ::pread(fd_.get(), block.get() + count, wanted - count,
                                   static_cast<off_t>(offset + count));
      if (read == 0) break;
      if (read < 0) {
        if (errno == EINTR) continue;
        return errno;
      }
      count += static_cast<std::size_t>(read);
    }
    if (count > 0 && !consume({block.get(), count})) return 0;
    if (count < wanted) return 0;  // the file has become shorter
    offset += count;
  }
  return 0;
}

int LogFile::ReadInPlace(const MappedStretch& whole, std::uint64_t begin, std::uint64_t end,
                         const BlockConsumer& consume, std::size_t block_bytes) const {
  end = std::min(end, size_);
  if (!whole.Mapped()) return ReadRange(begin, end, consume, block_bytes);
  if (begin >= end) return 0;
  struct InBlocks {
    std::string_view bytes;
    std::size_t block_bytes;
    const BlockConsumer& consume;
  } in_blocks{whole.Bytes().substr(begin, end - begin), block_bytes, consume};
  const bool read_to_end = ReadMapped(
      [](void* context) {
        const auto& read = *static_cast<InBlocks*>(context);
        for (std::size_t at = 0; at < read.bytes.size(); at += read.block_bytes) {
          if (!read.consume(read.bytes.substr(at, read.block_bytes))) return;
        }
      },
      &in_blocks);
  // ReadMapped reporting that the walk did not finish becomes EIO.
  return read_to_end ? 0 : EIO;
}

}  // namespace zarvo
