/*
 * Converts UTC instants to Julian dates and to minutes apart, and gives the Greenwich mean
 * sidereal angle for a Julian date.
 */
#include "orbit/orbit_time.h"

#include <cmath>

namespace zarvo {
namespace {

constexpr double kUnixEpochJulianDate = 2440587.5;
constexpr double kJ2000JulianDate = 2451545.0;

}  // namespace

double JulianDate(UtcInstant time) {
  // The count is in microseconds, so 86400e6 makes days; the Unix epoch gives 2440587.5.
  const double days = static_cast<double>(time.time_since_epoch().count()) / 86400e6;
  return kUnixEpochJulianDate + days;
}

double MinutesBetween(UtcInstant from, UtcInstant to) {
  // Microseconds to minutes; the result is negative when `to` precedes `from`.
  return static_cast<double>((to - from).count()) / 60e6;
}

double Gmst(double julian_date) {
  const double centuries = (julian_date - kJ2000JulianDate) / 36525;
  // Seconds of sidereal time; the linear term holds the 876600 h of the centuries.
  const double seconds = 67310.54841 + centuries * ((876600.0 * 3600 + 8640184.812866) +
                                                    centuries * (0.093104 - centuries * 6.2e-6));
  // fmod keeps the sign of `seconds`, so far enough before J2000 the result is negative and is
  // moved up into 0..2π.
  double angle = std::fmod(seconds * kTwoPi / 86400, kTwoPi);
  if (angle < 0) angle += kTwoPi;
  return angle;
}

}  // namespace zarvo
