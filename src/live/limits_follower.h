#pragma once

#include <QObject>
#include <QTimer>
#include <chrono>

#include "limits/limits_source.h"
#include "station/settings_watch.h"

namespace zarvo {

// Follows the limits file while the program runs: reads it again once it
// has been written, replaced (as editors save, by a rename over it), made
// or removed, and tells what came of it.
class LimitsFollower : public QObject {
  Q_OBJECT

 public:
  // `source` as read at start; a source without a file is not followed.
  explicit LimitsFollower(LimitsSource source,
                          std::chrono::milliseconds look_every = std::chrono::seconds(1),
                          QObject* parent = nullptr);

  const LimitsSource& Source() const { return source_; }
  // Reads the file now, changed or not.
  void Reload();

 signals:
  // After each reading: `taken` false when the file was refused (and the
  // limits before hold).
  void Reloaded(bool taken);

 private:
  LimitsSource source_;
  SettingsWatch watch_;
  QTimer look_;
  bool changed_ = false;  // seen changed at the last look
};

}  // namespace zarvo
