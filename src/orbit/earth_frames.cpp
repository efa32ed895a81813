/*
 * Converts positions between TEME, earth-fixed and geodetic frames on the WGS-84 ellipsoid, all in
 * km. TemeToEcef turns TEME by the sidereal angle. StationEcef places a ground station, and
 * StationView computes its local east, north and up axes once so that many look angles reuse them.
 * GeodeticFromEcef works the other way, from an earth-fixed point back to latitude, longitude and
 * height.
 */
#include "orbit/earth_frames.h"

#include <cmath>

#include "orbit/orbit_time.h"

namespace zarvo {
namespace {

// The first eccentricity squared, e² = f(2 − f), about 0.00669.
constexpr double kEccentricitySq = kWgs84Flattening * (2 - kWgs84Flattening);

}  // namespace

Vec3 TemeToEcef(Vec3 teme, double gmst) {
  const double c = std::cos(gmst);
  const double s = std::sin(gmst);
  // A rotation about z by −gmst: with gmst = π/2, TEME (1, 0, 0) becomes (0, −1, 0).
  return {c * teme.x + s * teme.y, -s * teme.x + c * teme.y, teme.z};
}

Vec3 StationEcef(const GroundStation& station) {
  const double lat = station.latitude_deg * kRadians;
  const double lon = station.longitude_deg * kRadians;
  const double sin_lat = std::sin(lat);
  // Radius of curvature in the prime vertical.
  const double n = kWgs84Radius / std::sqrt(1 - kEccentricitySq * sin_lat * sin_lat);
  // Metres to km, to match the radius.
  const double h = station.altitude_m / 1000;
  // z uses N(1 − e²) because the ellipsoid is flattened at the poles; at latitude 0, n = 6378.137
  // and z = 0.
  return {(n + h) * std::cos(lat) * std::cos(lon), (n + h) * std::cos(lat) * std::sin(lon),
          (n * (1 - kEccentricitySq) + h) * sin_lat};
}

StationView::StationView(const GroundStation& station) : position_km_(StationEcef(station)) {
  const double lat = station.latitude_deg * kRadians;
  const double lon = station.longitude_deg * kRadians;
  const double sin_lat = std::sin(lat);
  const double cos_lat = std::cos(lat);
  const double sin_lon = std::sin(lon);
  const double cos_lon = std::cos(lon);
  // Unit vectors of the local horizon at the station, expressed in earth-fixed axes.
  east_ = {-sin_lon, cos_lon, 0};
  north_ = {-sin_lat * cos_lon, -sin_lat * sin_lon, cos_lat};
  up_ = {cos_lat * cos_lon, cos_lat * sin_lon, sin_lat};
}

LookAngles StationView::Look(Vec3 ecef_km) const {
  const Vec3 to = ecef_km - position_km_;
  const double range = Norm(to);
  const double east = Dot(to, east_);
  const double north = Dot(to, north_);
  const double up = Dot(to, up_);
  // atan2(east, north) measures clockwise from north; negative results are wrapped into 0..360.
  double azimuth = std::atan2(east, north) * kDegrees;
  if (azimuth < 0) azimuth += 360;
  // atan2 keeps its precision near the zenith, where asin(up / range) does not.
  const double elevation = std::atan2(up, std::hypot(east, north)) * kDegrees;
  return {azimuth, elevation, range};
}

LookAngles LookAnglesFrom(const GroundStation& station, Vec3 ecef_km) {
  return StationView(station).Look(ecef_km);
}

GeodeticPoint GeodeticFromEcef(Vec3 ecef_km) {
  const double p = std::hypot(ecef_km.x, ecef_km.y);
  const double z = ecef_km.z;
  // Bowring's estimate, good to a few millimetres near the earth, then a
  // fixed-point iteration on latitude (in a form that holds at the poles) until
  // it no longer moves.
  constexpr double kPolar = kWgs84Radius * (1 - kWgs84Flattening);
  constexpr double kSecondEccentricitySq = kEccentricitySq / (1 - kEccentricitySq);
  const double beta = std::atan2(z * kWgs84Radius, p * kPolar);
  const double sin_beta = std::sin(beta);
  const double cos_beta = std::cos(beta);
  double lat = std::atan2(z + kSecondEccentricitySq * kPolar * sin_beta * sin_beta * sin_beta,
                          p - kEccentricitySq * kWgs84Radius * cos_beta * cos_beta * cos_beta);
  double n = kWgs84Radius;
  for (int step = 0; step < 20; ++step) {
    const double sin_lat = std::sin(lat);
    n = kWgs84Radius / std::sqrt(1 - kEccentricitySq * sin_lat * sin_lat);
    const double next = std::atan2(z + kEccentricitySq * n * sin_lat, p);
    // Stops once a step moves latitude by less than 1e-12 rad, or after 20 steps.
    const bool converged = std::fabs(next - lat) < 1e-12;
    lat = next;
    if (converged) break;
  }
  const double sin_lat = std::sin(lat);
  n = kWgs84Radius / std::sqrt(1 - kEccentricitySq * sin_lat * sin_lat);
  // This height form divides by neither cos nor sin of the latitude, so it holds at the poles and
  // at the equator.
  const double altitude =
      p * std::cos(lat) + z * sin_lat - n * (1 - kEccentricitySq * sin_lat * sin_lat);
  // atan2 puts longitude in −180..180.
  return {lat * kDegrees, std::atan2(ecef_km.y, ecef_km.x) * kDegrees, altitude};
}

}  // namespace zarvo
