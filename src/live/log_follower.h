#pragma once

#include <QByteArray>
#include <QFile>
#include <QFileSystemWatcher>
#include <QObject>
#include <QString>
#include <QTimer>

namespace zarvo {

// Reads a KISS log that another program keeps appending to, handing on what
// was added. The file system's notices wake it; a slow poll covers file
// systems without them. A file that shrinks or is replaced by another one is
// read again from its start.
class LogFollower : public QObject {
  Q_OBJECT

 public:
  explicit LogFollower(QString path, QObject* parent = nullptr);

  // Reads what the file holds now, then follows it.
  void Start();
  void Stop();
  const QString& Path() const { return path_; }

 signals:
  void Appended(const QByteArray& bytes);
  // The file was replaced or cut: what follows is a new log.
  void Restarted(const QString& reason);
  void ReadFailed(const QString& reason);

 private:
  void ReadNew();

  QString path_;
  QFileSystemWatcher watcher_;
  QTimer poll_;
  QFile file_;
  qint64 offset_ = 0;
  quint64 inode_ = 0;
  bool failing_ = false;
};

}  // namespace zarvo
