#include "share/destination_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace zarvo {

DestinationLock::DestinationLock(const std::string& archive_path,
                                 std::string_view destination_key) {
  const std::string path = archive_path + ".share-" + std::string(destination_key) + ".lock";
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return;
  }
  fd_ = fd;
}

DestinationLock::~DestinationLock() {
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace zarvo
