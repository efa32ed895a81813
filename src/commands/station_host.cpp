#include "commands/station_host.h"

namespace zarvo {

StationHost::StationHost(QObject* parent) : QObject(parent) {}

// No signal from here: the window around it is going too.
StationHost::~StationHost() {
  if (station_) station_->Stop();
}

void StationHost::Restart(StationOptions options) {
  const long long generation = ++generation_;
  // The old one lets go of the archive's sending locks first; no frame comes
  // in between, as reception runs on this thread too.
  if (station_) station_->Stop();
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
  emit Restarted();
  emit StatusChanged(station_->Status());
}

void StationHost::Stop() {
  ++generation_;
  if (station_) station_->Stop();
  station_.reset();
  emit Restarted();
  emit StatusChanged(StationStatus{});
}

StationStatus StationHost::Status() const {
  return station_ ? station_->Status() : StationStatus{};
}

}  // namespace zarvo
