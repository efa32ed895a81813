#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "alerts/alert_event.h"
#include "orbit/passes.h"

namespace zarvo {

// The passes over the station from one time to another, as the orbit
// predicts them with the element sets there are.
using PassPrediction = std::function<std::vector<SatellitePass>(UtcSeconds from, UtcSeconds to)>;

// Tells of predicted passes as the clock reaches them: `aos` the lead
// before one begins, `los` when it ends, `missed_pass` when one at least
// `min_elevation` high ended with no frame received. Only passes that began
// after the watch started can be missed; it was not listening before.
class PassAlerts {
 public:
  struct Settings {
    std::chrono::seconds aos_lead{0};
    double min_elevation_deg = 10;
    std::string station;
  };

  PassAlerts(PassPrediction predict, Settings settings, UtcSeconds start);

  // A telemetry frame arrived at `at`.
  void FrameReceived(UtcSeconds at);
  // What fell due since the last poll, in time order.
  std::vector<AlertEvent> Poll(UtcSeconds now);

 private:
  struct Watched {
    SatellitePass pass;
    bool aos_told = false;
    bool heard = false;
  };

  void Predict(UtcSeconds now);
  AlertEvent Event(AlertKind kind, const SatellitePass& pass, std::string text,
                   UtcSeconds now) const;

  PassPrediction predict_;
  Settings settings_;
  UtcSeconds start_;
  UtcSeconds predicted_to_;      // passes are known up to here
  std::vector<Watched> passes_;  // not yet ended, in time order
};

}  // namespace zarvo
