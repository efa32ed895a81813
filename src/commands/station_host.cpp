#include "commands/station_host.h"

namespace zarvo {

StationHost::StationHost(QObject* parent) : QObject(parent) {}

// No signal from here: the window around it is going too.
StationHost::~StationHost() {
  if (station_) station_->Stop();
}

void StationHost::Restart(StationOptions options) {
  const long long generation = ++generation_;
  std::unique_ptr<Station> old = std::move(station_);
  station_ = std::make_unique<Station>(std::move(options),
                                       [this, generation](const StationStatus& status) {
                                         QMetaObject::invokeMethod(
                                             this,
                                             [this, generation, status] {
                                               if (generation == generation_)
                                                 emit StatusChanged(status);
                                             },
                                             Qt::QueuedConnection);
                                       });
  emit Restarted();  // the old one is no longer handed frames
  if (old) old->Stop();
  emit StatusChanged(station_->Status());
}

void StationHost::Stop() {
  ++generation_;
  std::unique_ptr<Station> old = std::move(station_);
  emit Restarted();
  if (old) old->Stop();
  emit StatusChanged(StationStatus{});
}

StationStatus StationHost::Status() const {
  return station_ ? station_->Status() : StationStatus{};
}

}  // namespace zarvo
