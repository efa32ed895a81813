#pragma once

#include "orbit/vec3.h"

namespace zarvo {

// The earth as the shadow test takes it: a sphere of the equatorial radius.
inline constexpr double kShadowEarthRadiusKm = 6378.137;
inline constexpr double kAstronomicalUnitKm = 149597870.7;

// The sun's geocentric position in km, mean equator and equinox of date (close
// enough to TEME at this precision), by the low-precision formulas of the
// Astronomical Almanac: about 0.01° from 1950 to 2050.
Vec3 SunPosition(double julian_date);

// Whether the line from the satellite to the sun's centre passes through the earth.
bool InEarthShadow(Vec3 satellite_km, Vec3 sun_km);

}  // namespace zarvo
