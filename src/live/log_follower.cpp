#include "live/log_follower.h"

#include <QFile>

namespace zarvo {
namespace {

// For file systems that send no notices (network shares); cheap otherwise.
constexpr std::chrono::seconds kPollInterval{2};

}  // namespace

LogFollower::LogFollower(std::string path, QObject* parent)
    : QObject(parent),
      log_(std::move(path)),
      watched_path_(QFile::decodeName(log_.Path().c_str())) {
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
  log_.Close();
}

void LogFollower::ReadNew() {
  // A replaced file drops out of the watch list; watch the new one.
  if (!watcher_.files().contains(watched_path_)) watcher_.addPath(watched_path_);
  log_.ReadNew({
      .appended = [this](std::string_view bytes) { emit Appended(bytes); },
      .restarted =
          [this](std::string_view reason) {
            emit Restarted(
                QString::fromLatin1(reason.data(), static_cast<qsizetype>(reason.size())));
          },
      .failed =
          [this](const FileError& error) {
            emit ReadFailed(QFile::decodeName(error.Message().c_str()));
          },
      .recovered = [this] { emit Recovered(); },
  });
}

}  // namespace zarvo
