#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "decoder/file_descriptor.h"
#include "decoder/file_error.h"

namespace zarvo {

// What a look at a followed log hands on.
struct GrowingLogListener {
  // What was added since the last look, in order.
  std::function<void(std::string_view bytes)> appended;
  // The file was replaced, cut or rewritten: the bytes that follow are a new
  // log, read from its start.
  std::function<void(std::string_view reason)> restarted;
  // The log cannot be read, told once until the reason changes.
  std::function<void(const FileError& error)> failed;
  // It can be read again after a failure.
  std::function<void()> recovered;
};

// A KISS log that another program keeps appending to, read a piece at a time
// as it grows. Only a regular file can be followed: a pipe or a device would
// block or never end. A new file under the name (another inode), a file
// shorter than what was read, or one whose bytes before the read position
// are no longer those read (cut and written anew, even larger) starts over
// from its start.
class GrowingLog {
 public:
  explicit GrowingLog(std::string path) : path_(std::move(path)) {}

  const std::string& Path() const { return path_; }
  // Reads what is new since the last call.
  void ReadNew(const GrowingLogListener& listener);
  void Close() { fd_.reset(); }

 private:
  // Opens the file afresh; the reason when it cannot be followed.
  std::optional<std::string> Open();
  // Why what was read before is no longer the start of the file, if it is not.
  std::optional<std::string_view> Restart(const struct stat& named);
  void Fail(const GrowingLogListener& listener, std::string reason);

  // The last bytes read, compared on each look with what the file holds
  // there now. Enough to tell a rewrite; cheap to read again.
  static constexpr std::size_t kFingerprintBytes = 64;

  std::string path_;
  std::optional<FileDescriptor> fd_;
  dev_t device_ = 0;
  ino_t inode_ = 0;
  off_t offset_ = 0;
  std::string fingerprint_;
  std::optional<std::string> failure_;  // the reason last told
  std::unique_ptr<char[]> block_;
};

}  // namespace zarvo
