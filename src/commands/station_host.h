#pragma once

#include <QObject>
#include <memory>

#include "station/station.h"

namespace zarvo {

// The window's Station: made anew whenever the station settings or "Keep
// frames in the archive" change, with its news carried over to the event
// loop. Live reception hands its frames to whichever station is current.
class StationHost : public QObject {
  Q_OBJECT

 public:
  explicit StationHost(QObject* parent = nullptr);
  ~StationHost() override;

  // In place of the station before, which first archives what it still
  // holds and ends.
  void Restart(StationOptions options);
  void Stop();

  // Null while there is none.
  Station* Current() { return station_.get(); }
  StationStatus Status() const;

 signals:
  // On the event loop: how the current station stands now.
  void StatusChanged(const zarvo::StationStatus& status);
  // Another station took over: live reception hands its frames there.
  void Restarted();

 private:
  std::unique_ptr<Station> station_;
  long long generation_ = 0;  // news of a station gone is not told
};

}  // namespace zarvo
