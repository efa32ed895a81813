#pragma once

#include <string>

namespace zarvo {

// One sender per destination and archive, whichever program it runs in: an
// advisory lock on a file beside the archive, which the system lets go when
// the holder ends, however it ends.
class DestinationLock {
 public:
  // Takes the lock if no one holds it; Held() tells.
  DestinationLock(const std::string& archive_path, std::string_view destination_key);
  ~DestinationLock();
  DestinationLock(const DestinationLock&) = delete;
  DestinationLock& operator=(const DestinationLock&) = delete;

  bool Held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

}  // namespace zarvo
