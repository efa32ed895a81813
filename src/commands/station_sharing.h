#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <optional>
#include <string>

#include "commands/command_seams.h"
#include "commands/station_archive.h"
#include "commands/station_host.h"
#include "commands/window_alerts.h"
#include "decoder/file_error.h"
#include "share/station_settings.h"
#include "station/settings_watch.h"

namespace zarvo {

// The window's station settings and what follows from them: the station
// that keeps live frames in the archive and shares them with the
// destinations the settings enable, and the alerts they ask for. The
// settings file is followed, so that settings mended by hand, or by another
// program, take over at once.
class StationSharing : public QObject {
  Q_OBJECT

 public:
  // `archive`, `host` and `alerts` are the window's and outlive this.
  StationSharing(const CommandSeams& seams, StationArchive& archive, StationHost& host,
                 WindowAlerts& alerts, QObject* parent = nullptr);

  const StationSettings& Settings() const { return settings_; }
  const std::string& SettingsPath() const { return path_; }

  // Reads the station.ini the seams name; a file refused is not used at all.
  void Read();
  // Starts the station anew as the settings and "Keep frames in the
  // archive" say: frames are queued for, and shared with, the destinations
  // the settings enable while frames are kept in the archive.
  void Apply();
  // Preferences chose `settings`: written to station.ini (when there is
  // one) and applied; the error when it could not be written.
  std::optional<FileError> Save(const StationSettings& settings);
  // "Keep frames in the archive".
  void SetKeeping(bool keeping);
  // "Send the refused again": what the destinations refused is queued again.
  void RetryRefused();
  // File → "Share the archive's backlog…".
  void ShareBacklog();

 signals:
  // What the status line should tell.
  void Note(const QString& text);

 private:
  const CommandSeams& seams_;
  StationArchive& archive_;
  StationHost& host_;
  WindowAlerts& alerts_;
  std::string path_;
  StationSettings settings_;  // as read or last saved
  std::optional<SettingsWatch> watch_;
  QTimer look_;
};

}  // namespace zarvo
