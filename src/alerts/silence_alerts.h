#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "alerts/alert_event.h"

namespace zarvo {

// Tells once when the source has been quiet for longer than the limit (a
// TNC's connection lost, a followed log unchanged), and once when it is
// back, so that the operator knows the station is whole again.
class SilenceAlerts {
 public:
  // `source`: "the TNC 127.0.0.1:8001", "log.kss"; `quiet`: "no connection to
  // the TNC 127.0.0.1:8001", "log.kss unchanged".
  SilenceAlerts(std::chrono::seconds limit, std::string station, std::string quiet,
                std::string back);

  // `quiet_since`: since when the source is quiet; none while it is not.
  std::optional<AlertEvent> Poll(UtcSeconds now, std::optional<UtcSeconds> quiet_since);

 private:
  AlertEvent Event(std::string text, UtcSeconds now, bool ended) const;

  std::chrono::seconds limit_;
  std::string station_;
  std::string quiet_;
  std::string back_;
  std::optional<UtcSeconds> told_since_;  // the quiet told of, while it lasts
};

}  // namespace zarvo
