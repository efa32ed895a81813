#pragma once

#include <sys/types.h>

#include <ctime>
#include <string>

namespace zarvo {

// Tells when a settings file was written, replaced, made or removed since
// the last look: an editor that writes a new file and renames it over the
// old one is seen as well as one that writes in place.
class SettingsWatch {
 public:
  explicit SettingsWatch(std::string path);

  // Whether the file differs from the last look (or from construction).
  bool Changed();

 private:
  struct Signature {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};

    bool operator==(const Signature& other) const;
  };
  Signature Look() const;

  std::string path_;
  Signature last_;
};

}  // namespace zarvo
