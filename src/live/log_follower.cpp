#include "live/log_follower.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

namespace zarvo {
namespace {

// For file systems that send no notices (network shares); cheap otherwise.
constexpr std::chrono::seconds kPollInterval{2};
constexpr qint64 kReadBlock = 1024 * 1024;

}  // namespace

LogFollower::LogFollower(QString path, QObject* parent)
    : QObject(parent), path_(std::move(path)), file_(path_) {
  connect(&watcher_, &QFileSystemWatcher::fileChanged, this, &LogFollower::ReadNew);
  connect(&poll_, &QTimer::timeout, this, &LogFollower::ReadNew);
  poll_.setInterval(kPollInterval);
}

void LogFollower::Start() {
  poll_.start();
  ReadNew();
}

void LogFollower::Stop() {
  poll_.stop();
  if (!watcher_.files().isEmpty()) watcher_.removePaths(watcher_.files());
  file_.close();
}

void LogFollower::ReadNew() {
  struct stat status {};
  if (::stat(QFile::encodeName(path_).constData(), &status) != 0) {
    if (!failing_) emit ReadFailed(QString::fromLocal8Bit(std::strerror(errno)));
    failing_ = true;
    return;
  }
  failing_ = false;
  // A replaced file drops out of the watch list; watch the new one.
  if (!watcher_.files().contains(path_)) watcher_.addPath(path_);

  const bool replaced = file_.isOpen() && status.st_ino != inode_;
  const bool shrank = file_.isOpen() && status.st_size < offset_;
  if (replaced || shrank) {
    file_.close();
    offset_ = 0;
    emit Restarted(replaced ? QStringLiteral("was replaced") : QStringLiteral("shrank"));
  }
  if (!file_.isOpen()) {
    if (!file_.open(QIODevice::ReadOnly)) {
      emit ReadFailed(file_.errorString());
      failing_ = true;
      return;
    }
    inode_ = status.st_ino;
  }
  if (!file_.seek(offset_)) return;
  for (;;) {
    const QByteArray block = file_.read(kReadBlock);
    if (block.isEmpty()) break;
    offset_ += block.size();
    emit Appended(block);
  }
}

}  // namespace zarvo
