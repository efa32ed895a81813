#pragma once

#include <cmath>

namespace zarvo::wgs72 {

// The earth model the element sets are fitted with; SGP4 must use it too.
inline constexpr double kMu = 398600.8;      // km³/s²
inline constexpr double kRadius = 6378.135;  // km
inline constexpr double kJ2 = 0.001082616;
inline constexpr double kJ3 = -0.00000253881;
inline constexpr double kJ4 = -0.00000165597;
// Earth radii^1.5 per minute
inline const double kXke = 60.0 / std::sqrt(kRadius * kRadius * kRadius / kMu);

// The mean motion (radians per minute) SGP4 works with: an element set gives
// Kozai's, from which Brouwer's is recovered.
inline double BrouwerMeanMotion(double kozai_mean_motion, double eccentricity, double inclination) {
  const double cos_i = std::cos(inclination);
  const double beta_sq = 1 - eccentricity * eccentricity;
  const double a1 = std::pow(kXke / kozai_mean_motion, 2.0 / 3.0);
  const double d1 = 0.75 * kJ2 * (3 * cos_i * cos_i - 1) / (std::sqrt(beta_sq) * beta_sq);
  double delta = d1 / (a1 * a1);
  const double a0 = a1 * (1 - delta * delta - delta * (1.0 / 3.0 + 134 * delta * delta / 81));
  delta = d1 / (a0 * a0);
  return kozai_mean_motion / (1 + delta);
}

}  // namespace zarvo::wgs72
