/*
 * Reads a whole small file into memory, or says why it could not. Anything but a regular file is
 * refused after fstat, and reading stops once the text passes the limit. A missing file gives no
 * text and an empty reason, which callers can tell apart from a failure.
 */
#include "decoder/small_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "decoder/file_descriptor.h"

namespace zarvo {

SmallFile ReadSmallFile(const std::string& path, std::size_t max_bytes) {
  const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  // ENOENT alone maps to the empty reason that marks a missing file.
  if (file.get() < 0) return {std::nullopt, errno == ENOENT ? "" : std::strerror(errno)};
  struct stat status {};
  if (::fstat(file.get(), &status) != 0) return {std::nullopt, std::strerror(errno)};
  if (S_ISDIR(status.st_mode)) return {std::nullopt, std::strerror(EISDIR)};
  if (!S_ISREG(status.st_mode)) return {std::nullopt, "not a regular file"};

  std::string text;
  char block[64 * 1024];
  // Stops as soon as the limit is passed, so even a file that keeps growing is
  // refused rather than read for ever.
  while (text.size() <= max_bytes) {
    const ssize_t count = ::read(file.get(), block, sizeof block);
    if (count == 0) return {std::move(text), {}};
    if (count < 0) {
      // A read cut short by a signal is simply retried.
      if (errno == EINTR) continue;
      return {std::nullopt, std::strerror(errno)};
    }
    text.append(block, static_cast<std::size_t>(count));
  }
  // From 1 MiB up the limit is named in MiB, below that in KiB, both rounded down: 300000 bytes
  // give "larger than 292 KiB".
  const bool mebibytes = max_bytes >= (1u << 20);
  return {std::nullopt, "larger than " +
                            std::to_string(mebibytes ? max_bytes >> 20 : max_bytes >> 10) +
                            (mebibytes ? " MiB" : " KiB")};
}

}  // namespace zarvo
