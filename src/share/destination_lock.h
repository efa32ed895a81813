#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

namespace zarvo {

// One sender per destination and archive file, whichever program it runs in
// and whatever path (a link, another relative path, a hard link) names the
// file: an advisory lock on a byte of the archive file itself, which the
// system lets go when the holder ends, however it ends.
class DestinationLock {
 public:
  // Takes the lock if no one holds it and the archive exists; Held() tells.
  DestinationLock(const std::string& archive_path, std::string_view destination_key);
  ~DestinationLock();
  DestinationLock(const DestinationLock&) = delete;
  DestinationLock& operator=(const DestinationLock&) = delete;

  bool Held() const { return fd_ >= 0; }

 private:
  off_t byte_;
  int fd_ = -1;  // the program's descriptor of the archive, while held
  dev_t device_ = 0;
  ino_t inode_ = 0;
};

}  // namespace zarvo
