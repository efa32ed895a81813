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

bool WriteAll(int fd, std::string_view contents) {
  while (!contents.empty()) {
    const ssize_t count = ::write(fd, contents.data(), contents.size());
    if (count < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    contents.remove_prefix(static_cast<std::size_t>(count));
  }
  return true;
}

// Makes the rename itself durable; a folder that cannot be synced is no
// reason to call a written file a failure.
void SyncFolder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

TempFile CreateTempFileBeside(const std::string& target) {
  const std::size_t name_start = target.rfind('/') + 1;  // 0 when there is no folder
  const std::string prefix =
      target.substr(0, name_start) + "." + target.substr(name_start) + ".tmp-";
  std::minstd_rand random(std::random_device{}());
  for (int attempt = 0; attempt < kTempNameAttempts; ++attempt) {
    TempFile temp{-1, prefix + RandomSuffix(random)};
    temp.fd = ::open(temp.path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (temp.fd >= 0) return temp;
    if (errno != EEXIST) return {-1, {}, errno};
  }
  return {-1, {}, EEXIST};
}

std::optional<FileError> WriteWholeFile(const std::string& path, std::string_view contents,
                                        const TempFileMaker& make_temp) {
  const TempFile temp = make_temp(path);
  if (temp.fd < 0) return FileError{path, "written", std::strerror(temp.error)};

  const auto fail = [&](int error) {
    ::unlink(temp.path.c_str());
    return FileError{path, "written", std::strerror(error)};
  };

  struct stat existing {};
  if (::stat(path.c_str(), &existing) == 0 && S_ISREG(existing.st_mode)) {
    ::fchmod(temp.fd, existing.st_mode & 07777);
  }
  if (!WriteAll(temp.fd, contents) || ::fsync(temp.fd) != 0) {
    const int error = errno;
    ::close(temp.fd);
    return fail(error);
  }
  if (::close(temp.fd) != 0) return fail(errno);
  if (::rename(temp.path.c_str(), path.c_str()) != 0) return fail(errno);
  SyncFolder(Folder(path));
  return std::nullopt;
}

}  // namespace zarvo
