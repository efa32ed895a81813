#include "decoder/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>

namespace zarvo {
namespace {

constexpr int kTempNameAttempts = 100;
// Symbolic links followed before giving up, as the system itself does.
constexpr int kMaxLinks = 40;

std::string Folder(const std::string& path) {
  const std::size_t last_separator = path.rfind('/');
  if (last_separator == std::string::npos) return ".";
  if (last_separator == 0) return "/";
  return path.substr(0, last_separator);
}

std::string RandomSuffix(std::minstd_rand& random) {
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::uniform_int_distribution<int> pick(0, sizeof kLetters - 2);
  std::string suffix(6, ' ');
  for (char& c : suffix) c = kLetters[pick(random)];
  return suffix;
}

// Makes the rename itself durable; a folder that cannot be synced is no
// reason to call a written file a failure.
void SyncFolder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

TempFile CreateTempFileWithMode(const std::string& target, mode_t mode) {
  // A name of its own rather than the target's with more added, which would
  // be too long for a target name near the limit.
  const std::size_t name_start = target.rfind('/') + 1;  // 0 when there is no folder
  const std::string prefix = target.substr(0, name_start) + ".zarvo.tmp-";
  std::minstd_rand random(std::random_device{}());
  for (int attempt = 0; attempt < kTempNameAttempts; ++attempt) {
    TempFile temp{-1, prefix + RandomSuffix(random)};
    temp.fd = ::open(temp.path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (temp.fd >= 0) return temp;
    if (errno != EEXIST) return {-1, {}, errno};
  }
  return {-1, {}, EEXIST};
}

}  // namespace

int WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t count = ::write(fd, bytes.data(), bytes.size());
    if (count < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    bytes.remove_prefix(static_cast<std::size_t>(count));
  }
  return 0;
}

TempFile CreateTempFileBeside(const std::string& target) {
  return CreateTempFileWithMode(target, 0666);
}

TempFile CreatePrivateTempFileBeside(const std::string& target) {
  return CreateTempFileWithMode(target, 0600);
}

namespace {

// The file a path names once symbolic links are followed, as far as they lead
// (even to a file that does not exist yet); `path` itself when it is no link.
std::string FollowLinks(const std::string& path) {
  std::string followed = path;
  for (int link = 0; link < kMaxLinks; ++link) {
    struct stat status {};
    if (::lstat(followed.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return followed;
    std::string target(static_cast<std::size_t>(status.st_size) + 1, '\0');
    const ssize_t size = ::readlink(followed.c_str(), target.data(), target.size());
    if (size < 0 || static_cast<std::size_t>(size) >= target.size()) return followed;
    target.resize(static_cast<std::size_t>(size));
    if (!target.starts_with('/')) {
      const std::size_t last_separator = followed.rfind('/');
      if (last_separator != std::string::npos) {
        target = followed.substr(0, last_separator + 1) + target;
      }
    }
    followed = std::move(target);
  }
  return followed;
}

// Writes over an existing file where no temporary file can be made beside it
// (a folder the user may not write in): not atomic, but what a plain write
// would do. A `private_mode` is set before anything is written. Returns the
// errno of a failure, or 0.
int WriteInPlace(const std::string& path, std::string_view contents,
                 std::optional<mode_t> private_mode) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return errno;
  if (private_mode && ::fchmod(fd, *private_mode) != 0) {
    const int error = errno;
    ::close(fd);
    return error;
  }
  int error = 0;
  if (WriteAll(fd, contents) != 0 || ::ftruncate(fd, static_cast<off_t>(contents.size())) != 0 ||
      ::fsync(fd) != 0) {
    error = errno;
  }
  if (::close(fd) != 0 && error == 0) error = errno;
  return error;
}

// `private_mode`: the mode the file gets, never the old file's.
std::optional<FileError> WriteFile(const std::string& path, std::string_view contents,
                                   const TempFileMaker& make_temp,
                                   std::optional<mode_t> private_mode) {
  const auto failed = [&path](int error) {
    return FileError{path, "written", std::strerror(error)};
  };
  // A report reached through a symbolic link is written where the link
  // points, and the link stays a link.
  const std::string target = FollowLinks(path);
  struct stat existing {};
  const bool exists = ::stat(target.c_str(), &existing) == 0 && S_ISREG(existing.st_mode);
  if (exists && (existing.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
    return FileError::ReadOnly(path);
  }

  const TempFile temp = make_temp(target);
  if (temp.fd < 0) {
    const bool folder_refused = temp.error == EACCES || temp.error == EPERM;
    if (!folder_refused || !exists || ::access(target.c_str(), W_OK) != 0) {
      return failed(temp.error);
    }
    if (const int error = WriteInPlace(target, contents, private_mode)) {
      if (private_mode && error == EPERM) {
        return FileError{path, "written",
                         "it belongs to another user, so it cannot be kept from others"};
      }
      return failed(error);
    }
    return std::nullopt;
  }

  const auto fail = [&](int error) {
    ::unlink(temp.path.c_str());
    return failed(error);
  };
  if (private_mode) {
    if (::fchmod(temp.fd, *private_mode) != 0) {
      const int error = errno;
      ::close(temp.fd);
      return fail(error);
    }
  } else if (exists) {
    ::fchmod(temp.fd, existing.st_mode & 07777);
  }
  if (WriteAll(temp.fd, contents) != 0 || ::fsync(temp.fd) != 0) {
    const int error = errno;
    ::close(temp.fd);
    return fail(error);
  }
  if (::close(temp.fd) != 0) return fail(errno);
  if (::rename(temp.path.c_str(), target.c_str()) != 0) return fail(errno);
  SyncFolder(Folder(target));
  return std::nullopt;
}

}  // namespace

std::optional<FileError> WriteWholeFile(const std::string& path, std::string_view contents,
                                        const TempFileMaker& make_temp) {
  return WriteFile(path, contents, make_temp, std::nullopt);
}

std::optional<FileError> WritePrivateFile(const std::string& path, std::string_view contents,
                                          const TempFileMaker& make_temp) {
  return WriteFile(path, contents, make_temp, S_IRUSR | S_IWUSR);
}

std::optional<FileError> SaveWholeFile(const std::string& path, std::string_view contents) {
  std::optional<FileError> error = WriteWholeFile(path, contents);
  if (error && !error->action.empty()) error->action = "saved";
  return error;
}

}  // namespace zarvo
