/*
 * Detects that a file was changed by comparing what stat reports: its device, inode, size and
 * modification time, or that it is absent. The constructor records the first look, and each
 * Changed compares a new look with it and replaces it.
 */
#include "station/settings_watch.h"

#include <sys/stat.h>

namespace zarvo {

bool SettingsWatch::Signature::operator==(const Signature& other) const {
  return exists == other.exists && device == other.device && inode == other.inode &&
         size == other.size && modified.tv_sec == other.modified.tv_sec &&
         modified.tv_nsec == other.modified.tv_nsec;
}

SettingsWatch::SettingsWatch(std::string path) : path_(std::move(path)), last_(Look()) {}

SettingsWatch::Signature SettingsWatch::Look() const {
  struct stat file {};
  // A failed stat gives a Signature with exists false, so two failed looks in a row report no
  // change.
  if (::stat(path_.c_str(), &file) != 0) return {};
  return {true, file.st_dev, file.st_ino, file.st_size, file.st_mtim};
}

bool SettingsWatch::Changed() {
  const Signature now = Look();
  if (now == last_) return false;
  last_ = now;
  return true;
}

}  // namespace zarvo
