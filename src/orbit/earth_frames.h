#pragma once

#include "orbit/vec3.h"

namespace zarvo {

// WGS-84, the ellipsoid stations and sub-satellite points are given on.
inline constexpr double kWgs84Radius = 6378.137;  // km
inline constexpr double kWgs84Flattening = 1 / 298.257223563;

// A place on the ground.
struct GroundStation {
  double latitude_deg = 0;   // geodetic
  double longitude_deg = 0;  // east positive
  double altitude_m = 0;     // above the ellipsoid
};

// Earth-fixed from TEME: a turn about the pole by the sidereal angle (radians);
// polar motion is neglected.
Vec3 TemeToEcef(Vec3 teme, double gmst);

// The station's position, earth-fixed, in km.
Vec3 StationEcef(const GroundStation& station);

// Where a station sees a point: geometric, without refraction.
struct LookAngles {
  double azimuth_deg = 0;    // from north through east, 0..360
  double elevation_deg = 0;  // -90..90
  double range_km = 0;
};

LookAngles LookAnglesFrom(const GroundStation& station, Vec3 ecef_km);

// The station ready for many look angles: its place and local axes computed once.
class StationView {
 public:
  explicit StationView(const GroundStation& station);
  LookAngles Look(Vec3 ecef_km) const;

 private:
  Vec3 position_km_;
  Vec3 east_, north_, up_;
};

// The point on the ellipsoid below an earth-fixed position.
struct GeodeticPoint {
  double latitude_deg = 0;
  double longitude_deg = 0;  // east positive, -180..180
  double altitude_km = 0;
};

GeodeticPoint GeodeticFromEcef(Vec3 ecef_km);

}  // namespace zarvo
