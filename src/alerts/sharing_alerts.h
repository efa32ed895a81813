#pragma once

#include <string>
#include <vector>

#include "alerts/alert_event.h"
#include "share/share_status.h"

namespace zarvo {

// Tells when a destination pauses, or refuses frames it did not refuse
// before, once for each such change of the sharing's status.
class SharingAlerts {
 public:
  explicit SharingAlerts(std::string station) : station_(std::move(station)) {}

  std::vector<AlertEvent> Of(const ShareStatus& status, UtcSeconds now);

 private:
  struct Seen {
    bool paused = false;
    long long refused = 0;
  };

  std::string station_;
  std::vector<Seen> seen_;  // by destination, in the status's order
};

}  // namespace zarvo
