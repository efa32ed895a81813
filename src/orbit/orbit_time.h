#pragma once

#include <chrono>

#include "decoder/utc_time.h"

namespace zarvo {

// An instant in UTC finer than a second: element set epochs carry fractions of
// a millisecond. A UtcSeconds converts to it without loss.
using UtcInstant = std::chrono::sys_time<std::chrono::microseconds>;

inline constexpr double kPi = 3.14159265358979323846;
inline constexpr double kTwoPi = 2 * kPi;
inline constexpr double kDegrees = 180 / kPi;
inline constexpr double kRadians = kPi / 180;

// Julian date of a UTC instant. UT1 - UTC (under a second) is neglected.
double JulianDate(UtcInstant time);

// Minutes from `from` to `to`, as the propagator takes time.
double MinutesBetween(UtcInstant from, UtcInstant to);

// Greenwich mean sidereal time (IAU 1982) in radians, 0..2π.
double Gmst(double julian_date);

}  // namespace zarvo
