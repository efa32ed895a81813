/*
 * Places the sun by low-precision formulas and tests whether the earth, taken as a plain sphere,
 * blocks the line from a satellite to it. Both work in km about the earth's centre.
 */
#include "orbit/sun.h"

#include <algorithm>
#include <cmath>

#include "orbit/orbit_time.h"

namespace zarvo {

Vec3 SunPosition(double julian_date) {
  // Days from Julian date 2451545.0, the origin of the linear terms below.
  const double days = julian_date - 2451545.0;
  const double mean_longitude = 280.460 + 0.9856474 * days;
  const double mean_anomaly = (357.528 + 0.9856003 * days) * kRadians;
  const double longitude =
      (mean_longitude + 1.915 * std::sin(mean_anomaly) + 0.020 * std::sin(2 * mean_anomaly)) *
      kRadians;
  const double obliquity = (23.439 - 0.0000004 * days) * kRadians;
  const double distance_au =
      1.00014 - 0.01671 * std::cos(mean_anomaly) - 0.00014 * std::cos(2 * mean_anomaly);
  const double distance = distance_au * kAstronomicalUnitKm;
  // The sun is on the ecliptic: latitude 0.
  const double sin_longitude = std::sin(longitude);
  return {distance * std::cos(longitude), distance * std::cos(obliquity) * sin_longitude,
          distance * std::sin(obliquity) * sin_longitude};
}

bool InEarthShadow(Vec3 satellite_km, Vec3 sun_km) {
  // The point of the segment nearest the earth's centre.
  const Vec3 along = sun_km - satellite_km;
  // Projects the earth's centre onto the satellite–sun segment. The clamp keeps the point on the
  // segment, so a satellite on the sun's side (fraction 0) tests its own distance, which in orbit
  // exceeds the radius.
  const double fraction = std::clamp(-Dot(satellite_km, along) / Dot(along, along), 0.0, 1.0);
  const Vec3 nearest = satellite_km + fraction * along;
  return Dot(nearest, nearest) < kShadowEarthRadiusKm * kShadowEarthRadiusKm;
}

}  // namespace zarvo
