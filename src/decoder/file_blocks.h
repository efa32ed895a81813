#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <variant>

#include "decoder/file_descriptor.h"
#include "decoder/file_error.h"
#include "decoder/mapped_read.h"

namespace zarvo {

// Large enough that system calls and the hand-over between threads do not
// count, small enough to stay in cache.
inline constexpr std::size_t kLogBlockBytes = 1024 * 1024;

// Takes the blocks of a read in order; returning false ends the read.
using BlockConsumer = std::function<bool(std::string_view)>;

// A log open for reading in large blocks, so that memory stays flat
// whatever its size.
class LogFile {
 public:
  // The log at `path`, or why it cannot be read. Only files and pipes are
  // logs: a folder or a device (chosen through "All Files") is refused before
  // anything is read, and a pipe without a writer reads as empty instead of
  // blocking the caller.
  static std::variant<LogFile, FileError> Open(const std::string& path);

  // A file, not a pipe: any stretch of it can be read, by several threads at
  // once.
  bool Seekable() const { return seekable_; }
  // The size of a seekable log when it was opened.
  std::uint64_t Size() const { return size_; }

  // Reads the whole log from its start. A log of more than one block is read
  // ahead on a second thread, so that reading one block overlaps the work on
  // the one before. Returns the errno of a failed read, else 0.
  int ReadToEnd(const BlockConsumer& consume) const;

  // Reads bytes [begin, end) of a seekable log on the calling thread, or up
  // to its end when it has since become shorter. Returns the errno of a
  // failed read, else 0.
  int ReadRange(std::uint64_t begin, std::uint64_t end, const BlockConsumer& consume,
                std::size_t block_bytes = kLogBlockBytes) const;

  // The whole of a seekable log, as large as it was when opened, mapped into
  // memory for reads in place (Mapped() false where it cannot be). Threads
  // that read one log in place share one mapping: mapping and unmapping a
  // stretch for each read would make each of them wait on the others.
  MappedStretch Map() const { return MappedStretch(fd_.get(), 0, size_); }

  // As ReadRange, but the blocks lie where the file's pages already are, in
  // `whole` (from Map), which spares copying them: for a consumer that only
  // looks at the bytes (see ReadMapped). A file cut shorter meanwhile gives
  // EIO. Where the log could not be mapped, the bytes are read as ReadRange
  // reads them.
  int ReadInPlace(const MappedStretch& whole, std::uint64_t begin, std::uint64_t end,
                  const BlockConsumer& consume, std::size_t block_bytes = kLogBlockBytes) const;

 private:
  LogFile(FileDescriptor fd, bool seekable, std::uint64_t size)
      : fd_(std::move(fd)), seekable_(seekable), size_(size) {}

  FileDescriptor fd_;
  bool seekable_;
  std::uint64_t size_;
};

}  // namespace zarvo
