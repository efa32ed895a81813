#include "share/destination_lock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <mutex>
#include <set>
#include <tuple>

namespace zarvo {
namespace {

// The locks lie far beyond the bytes SQLite locks in the same file, one
// byte for each destination key.
constexpr off_t kFirstLockByte = off_t{1} << 60;

off_t LockByte(std::string_view destination_key) {
  std::uint32_t hash = 2166136261u;  // FNV-1a: the same byte for a key in every program
  for (const char c : destination_key) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
  return kFirstLockByte + static_cast<off_t>(hash);
}

using FileId = std::pair<dev_t, ino_t>;

// The system's locks are the file's, whatever path names it; within one
// program, this registry tells the holders apart. One descriptor per file
// stays open for the program's life: closing a descriptor of a file drops
// every POSIX lock the program holds on it, SQLite's among them.
struct Registry {
  std::mutex mutex;
  std::map<FileId, int> descriptors;
  std::set<std::tuple<dev_t, ino_t, off_t>> held;
};

Registry& Locks() {
  static Registry registry;
  return registry;
}

bool SetLock(int fd, short type, off_t byte) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = byte;
  lock.l_len = 1;
  return ::fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

}  // namespace

DestinationLock::DestinationLock(const std::string& archive_path, std::string_view destination_key)
    : byte_(LockByte(destination_key)) {
  struct stat file {};
  if (::stat(archive_path.c_str(), &file) != 0) return;
  Registry& registry = Locks();
  const std::lock_guard guard(registry.mutex);
  const FileId id{file.st_dev, file.st_ino};
  if (registry.held.contains({id.first, id.second, byte_})) return;
  auto [entry, added] = registry.descriptors.try_emplace(id, -1);
  if (added) entry->second = ::open(archive_path.c_str(), O_RDWR | O_CLOEXEC);
  if (entry->second < 0) {
    registry.descriptors.erase(entry);
    return;
  }
  if (!SetLock(entry->second, F_WRLCK, byte_)) return;
  registry.held.insert({id.first, id.second, byte_});
  fd_ = entry->second;
  device_ = id.first;
  inode_ = id.second;
}

DestinationLock::~DestinationLock() {
  if (fd_ < 0) return;
  Registry& registry = Locks();
  const std::lock_guard guard(registry.mutex);
  SetLock(fd_, F_UNLCK, byte_);
  registry.held.erase({device_, inode_, byte_});
}

}  // namespace zarvo
