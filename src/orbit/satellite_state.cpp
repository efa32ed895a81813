/*
 * Gives what one station sees of one satellite at a given time. Each call propagates the Sgp4
 * model from the element epoch, then rotates the TEME position to earth-fixed coordinates by
 * Greenwich sidereal time for the look angles and the sub-point. The shadow test stays in TEME,
 * against the sun's position.
 */
#include "orbit/satellite_state.h"

#include "orbit/sun.h"

namespace zarvo {

SatelliteTracker::SatelliteTracker(const ElementSet& elements, const GroundStation& station)
    : orbit_(elements), station_(station), epoch_(elements.epoch) {}

// A propagation error returns at once with only the error set; the state keeps its defaults.
SatelliteStateResult SatelliteTracker::StateAt(UtcInstant time) const {
  SatelliteStateResult result;
  const Sgp4Result propagated = orbit_.Propagate(MinutesBetween(epoch_, time));
  if (propagated.error != Sgp4Error::kNone) {
    result.error = propagated.error;
    return result;
  }
  const double julian_date = JulianDate(time);
  const Vec3 ecef = TemeToEcef(propagated.state.position_km, Gmst(julian_date));
  SatelliteState& state = result.state;
  state.teme = propagated.state;
  state.look = station_.Look(ecef);
  state.sunlit = !InEarthShadow(propagated.state.position_km, SunPosition(julian_date));
  state.sub_point = GeodeticFromEcef(ecef);
  return result;
}

// Skips the frame rotation and look angles that StateAt computes.
bool SatelliteTracker::SunlitAt(UtcInstant time) const {
  const Sgp4Result propagated = orbit_.Propagate(MinutesBetween(epoch_, time));
  return propagated.error == Sgp4Error::kNone &&
         !InEarthShadow(propagated.state.position_km, SunPosition(JulianDate(time)));
}

}  // namespace zarvo
