#pragma once

#include <QByteArray>
#include <QFileSystemWatcher>
#include <QObject>
#include <QString>
#include <QTimer>

#include "decoder/growing_log.h"

namespace zarvo {

// Follows a KISS log that another program keeps appending to (GrowingLog),
// woken by the file system's notices; a slow poll covers file systems
// without them.
class LogFollower : public QObject {
  Q_OBJECT

 public:
  explicit LogFollower(std::string path, QObject* parent = nullptr);

  // Reads what the file holds now, then follows it.
  void Start();
  void Stop();
  const std::string& Path() const { return log_.Path(); }

 signals:
  void Appended(std::string_view bytes);
  // The file was replaced, cut or rewritten: what follows is a new log.
  void Restarted(const QString& reason);
  // The log cannot be read; told once per reason.
  void ReadFailed(const QString& message);
  void Recovered();

 private:
  void ReadNew();

  GrowingLog log_;
  QString watched_path_;
  QFileSystemWatcher watcher_;
  QTimer poll_;
};

}  // namespace zarvo
