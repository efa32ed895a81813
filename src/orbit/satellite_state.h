#pragma once

#include "orbit/earth_frames.h"
#include "orbit/orbit_time.h"
#include "orbit/sgp4.h"

namespace zarvo {

// Everything a frame line tells of where the satellite was.
struct SatelliteState {
  LookAngles look;  // from the station
  bool sunlit = false;
  GeodeticPoint sub_point;
  TemeState teme;
};

struct SatelliteStateResult {
  SatelliteState state;  // meaningless unless error is kNone
  Sgp4Error error = Sgp4Error::kNone;
};

// One satellite seen from one station, for many times.
class SatelliteTracker {
 public:
  SatelliteTracker(const ElementSet& elements, const GroundStation& station);

  SatelliteStateResult StateAt(UtcInstant time) const;
  // Only whether the sun shines on it: cheaper, for searching the shadow's
  // edges. False where the orbit cannot be propagated.
  bool SunlitAt(UtcInstant time) const;
  const Sgp4& Orbit() const { return orbit_; }

 private:
  Sgp4 orbit_;
  StationView station_;
  UtcInstant epoch_;
};

}  // namespace zarvo
