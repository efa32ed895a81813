#include "decoder/kiss_reader.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace zarvo {
namespace {

// Large enough that system calls do not count, small enough to stay in cache.
constexpr std::size_t kBlockBytes = 256 * 1024;

class FrameTableSink {
 public:
  explicit FrameTableSink(FrameTable& table) : table_(table) {}
  void OnStamp(std::string_view) {}
  void OnTelemetry(std::string_view payload_text, std::string_view stamp) {
    table_.StoreFrame(payload_text, stamp);
  }

 private:
  FrameTable& table_;
};

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }

 private:
  int fd_;
};

}  // namespace

std::optional<ReadError> ReadFileInBlocks(const std::string& path,
                                          const std::function<void(std::string_view)>& consume) {
  const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (file.get() < 0) return ReadError{path, std::strerror(errno)};

  std::vector<char> block(kBlockBytes);
  for (;;) {
    const ssize_t count = ::read(file.get(), block.data(), block.size());
    if (count == 0) return std::nullopt;
    if (count < 0) {
      if (errno == EINTR) continue;
      return ReadError{path, std::strerror(errno)};
    }
    consume(std::string_view(block.data(), static_cast<std::size_t>(count)));
  }
}

std::optional<ReadError> ReadKissFile(const std::string& path, FrameTable& table) {
  FrameTableSink sink(table);
  KissLogReader reader(sink, table.StampText());
  auto error = ReadFileInBlocks(path, [&reader](std::string_view block) { reader.Feed(block); });
  if (!error) reader.Finish();
  table.SetStampText(reader.StampText());
  return error;
}

}  // namespace zarvo
