#pragma once

#include <vector>

#include "decoder/utc_time.h"
#include "orbit/earth_frames.h"
#include "orbit/sgp4.h"

namespace zarvo {

// A time the satellite is above the station's horizon (elevation above 0°).
struct SatellitePass {
  UtcSeconds aos;  // rises
  UtcSeconds tca;  // highest
  UtcSeconds los;  // sets
  double max_elevation_deg = 0;
  double aos_azimuth_deg = 0;
  double los_azimuth_deg = 0;
};

// The passes that are under way at some time from `from` to `to`, whole even
// where they began before `from` or end after `to`, in time order. Times are
// to the nearest second. None when the orbit cannot be propagated.
std::vector<SatellitePass> FindPasses(const Sgp4& orbit, const GroundStation& station, UtcSeconds from,
                                      UtcSeconds to);

}  // namespace zarvo
