// Look angles, sub-satellite points, sidereal time, the sun and the shadow,
// against cases whose answer follows from the geometry or a hand computation.

#include "orbit/earth_frames.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>

#include "orbit/orbit_time.h"
#include "orbit/satellite_state.h"
#include "orbit/sun.h"
#include "orbit/tle.h"

namespace zarvo {
namespace {

using std::chrono::sys_days;
using namespace std::chrono_literals;
using std::chrono::day;
using std::chrono::month;
using std::chrono::year;

// The WGS-84 polar radius, b = a(1 − f), is used for the altitude of points on the polar axis.
constexpr double kPolarRadius = kWgs84Radius * (1 - kWgs84Flattening);

// The local vertical of a geodetic latitude and longitude.
Vec3 Up(double latitude_deg, double longitude_deg) {
  // Gives the unit vector along the ellipsoid normal at a geodetic latitude and longitude; adding
  // a multiple of it places a point straight above a station.
  const double lat = latitude_deg * kRadians;
  const double lon = longitude_deg * kRadians;
  return {std::cos(lat) * std::cos(lon), std::cos(lat) * std::sin(lon), std::sin(lat)};
}

TEST(EarthFrames, LookAnglesFromTheGeometry) {
  // At latitude 0, longitude 0 and height 0 the station sits at (r, 0, 0): up is +x, east is +y
  // and north is +z, so each case below reads directly from its offsets.
  const GroundStation null_island{0, 0, 0};
  const double r = kWgs84Radius;
  // GroundStation heights are in metres: 250 here, and 800e3 (800 km) in the sub-point test.
  const GroundStation mid{45, 90, 250};
  struct Case {
    std::string name;
    GroundStation station;
    Vec3 satellite_km;
    LookAngles want;
  };
  const Case cases[] = {
      {"overhead", null_island, {r + 500, 0, 0}, {0, 90, 500}},
      {"north on the horizon", null_island, {r, 0, 1000}, {0, 0, 1000}},
      {"east on the horizon", null_island, {r, 1000, 0}, {90, 0, 1000}},
      {"west on the horizon", null_island, {r, -1000, 0}, {270, 0, 1000}},
      {"south, 45° up", null_island, {r + 1000, 0, -1000}, {180, 45, 1000 * std::sqrt(2.0)}},
      {"below, through the earth", null_island, {-r, 0, 0}, {0, -90, 2 * r}},
      {"overhead off the equator, along the normal",
       mid,
       StationEcef(mid) + 400 * Up(45, 90),
       {0, 90, 400}},
  };
  for (const Case& row : cases) {
    const LookAngles got = LookAnglesFrom(row.station, row.satellite_km);
    EXPECT_NEAR(got.elevation_deg, row.want.elevation_deg, 1e-9) << row.name;
    EXPECT_NEAR(got.range_km, row.want.range_km, 1e-9) << row.name;
    // Azimuth is undefined straight up or down, so it is compared only below 89.9° of elevation.
    if (std::fabs(row.want.elevation_deg) < 89.9) {
      EXPECT_NEAR(got.azimuth_deg, row.want.azimuth_deg, 1e-9) << row.name;
    }
  }
}

TEST(EarthFrames, SubPointsFromTheGeometry) {
  struct Case {
    std::string name;
    Vec3 ecef_km;
    GeodeticPoint want;
  };
  const GroundStation mid{45, -120, 800e3};
  const Case cases[] = {
      {"equator, longitude 0", {kWgs84Radius + 500, 0, 0}, {0, 0, 500}},
      {"equator, 90° east", {0, kWgs84Radius + 300, 0}, {0, 90, 300}},
      {"equator, date line", {-(kWgs84Radius + 300), 0, 0}, {0, 180, 300}},
      {"north pole", {0, 0, kPolarRadius + 100}, {90, 0, 100}},
      {"south pole", {0, 0, -(kPolarRadius + 100)}, {-90, 0, 100}},
      {"45° north, 120° west, 800 km", StationEcef(mid), {45, -120, 800}},
      {"the same on the normal", StationEcef({45, -120, 0}) + 800 * Up(45, -120), {45, -120, 800}},
  };
  for (const Case& row : cases) {
    const GeodeticPoint got = GeodeticFromEcef(row.ecef_km);
    EXPECT_NEAR(got.latitude_deg, row.want.latitude_deg, 1e-9) << row.name;
    EXPECT_NEAR(got.longitude_deg, row.want.longitude_deg, 1e-9) << row.name;
    // The altitude tolerance is looser than the angular one.
    EXPECT_NEAR(got.altitude_km, row.want.altitude_km, 1e-6) << row.name;
  }
}

TEST(EarthFrames, SiderealTimeTurnsTheEarthUnderTeme) {
  // J2000.0 and the worked example of Vallado's Fundamentals (1992-08-20 12:14 UT1).
  EXPECT_NEAR(JulianDate(sys_days{year{2000} / 1 / 1} + 12h), 2451545.0, 1e-9);
  // Gmst returns radians; kDegrees converts them for comparison.
  EXPECT_NEAR(Gmst(2451545.0) * kDegrees, 280.46061837, 1e-6);
  EXPECT_NEAR(Gmst(JulianDate(sys_days{year{1992} / 8 / 20} + 12h + 14min)) * kDegrees,
              152.578787886, 1e-5);

  // With GMST 0 the frames agree; a quarter turn later the inertial x axis
  // lies over longitude 90° west.
  const Vec3 x_axis{7000, 0, 0};
  // The second argument of TemeToEcef is GMST in radians.
  const GeodeticPoint at_zero = GeodeticFromEcef(TemeToEcef(x_axis, 0));
  EXPECT_NEAR(at_zero.latitude_deg, 0, 1e-12);
  EXPECT_NEAR(at_zero.longitude_deg, 0, 1e-12);
  EXPECT_NEAR(GeodeticFromEcef(TemeToEcef(x_axis, kPi / 2)).longitude_deg, -90, 1e-12);
}

// Right ascension and declination, degrees.
struct SkyPlace {
  double right_ascension;
  double declination;
};

// atan2 gives (−180°, 180°]; adding 360 to negatives keeps right ascension in [0°, 360°).
SkyPlace PlaceOf(Vec3 v) {
  double ra = std::atan2(v.y, v.x) * kDegrees;
  if (ra < 0) ra += 360;
  return {ra, std::asin(v.z / Norm(v)) * kDegrees};
}

TEST(Sun, PositionAtKnownTimes) {
  struct Case {
    std::string name;
    UtcInstant time;
    SkyPlace want;
    double distance_au;  // 0: not compared
  };
  const Case cases[] = {
      // By hand from the Almanac's formulas: λ = 280.37568°, ε = 23.439°, R = 0.983306 AU.
      {"J2000.0", sys_days{year{2000} / 1 / 1} + 12h, {281.28584, -23.03343}, 0.983306},
      {"March equinox 2024", sys_days{year{2024} / 3 / 20} + 3h + 6min, {0, 0}, 0},
      {"June solstice 2024", sys_days{year{2024} / 6 / 20} + 20h + 51min, {90, 23.436}, 0},
      {"September equinox 2024", sys_days{year{2024} / 9 / 22} + 12h + 44min, {180, 0}, 0},
  };
  for (const Case& row : cases) {
    const Vec3 sun = SunPosition(JulianDate(row.time));
    const SkyPlace got = PlaceOf(sun);
    // The difference is taken the short way round, e.g. 359.99° against 0° gives min(359.99, 0.01)
    // = 0.01.
    double ra_error = std::fabs(got.right_ascension - row.want.right_ascension);
    ra_error = std::min(ra_error, 360 - ra_error);
    EXPECT_LT(ra_error, 0.02) << row.name;
    EXPECT_NEAR(got.declination, row.want.declination, 0.01) << row.name;
    if (row.distance_au > 0) {
      // The geocentric distance to the sun, converted to astronomical units.
      EXPECT_NEAR(Norm(sun) / kAstronomicalUnitKm, row.distance_au, 1e-5) << row.name;
    }
  }
}

TEST(Sun, ShadowIsTheEarthBetweenSatelliteAndSun) {
  // The sun lies on +x at one astronomical unit, so the shadow lies along −x.
  const Vec3 sun{kAstronomicalUnitKm, 0, 0};
  struct Case {
    std::string name;
    Vec3 satellite_km;
    bool in_shadow;
  };
  const Case cases[] = {
      {"behind the earth", {-7000, 0, 0}, true},
      {"behind, off the axis", {-7000, 3000, 3000}, true},
      {"beside the earth", {0, 7000, 0}, false},
      {"above the pole", {0, 0, 7000}, false},
      {"facing the sun", {7000, 0, 0}, false},
      {"behind, just inside the edge", {-7000, kShadowEarthRadiusKm - 1, 0}, true},
      {"behind, just outside the edge", {-7000, kShadowEarthRadiusKm + 2, 0}, false},
      {"far behind, beyond the edge", {-400000, 0, 6400}, false},
  };
  for (const Case& row : cases) {
    EXPECT_EQ(InEarthShadow(row.satellite_km, sun), row.in_shadow) << row.name;
  }
}

// ISS elements as they were published for 2008-09-20.
ElementSet Iss() {
  return *ReadElementLines("1 25544U 98067A   08264.51782528 -.00002182  00000-0 -11606-4 0  2927",
                           "2 25544  51.6416 247.4627 0006703 130.5360 325.0288 15.72125391563537")
              .set;
}

TEST(SatelliteState, StationUnderTheSatelliteSeesItOverhead) {
  // The state from a station at latitude 52, longitude 4 gives only the sub-satellite point at
  // epoch + 37 min.
  const UtcInstant time = Iss().epoch + 37min;
  const SatelliteStateResult from_afar = SatelliteTracker(Iss(), {52, 4, 0}).StateAt(time);
  ASSERT_EQ(from_afar.error, Sgp4Error::kNone);
  const GeodeticPoint below = from_afar.state.sub_point;
  // The geocentric distance must be 6730 ± 40 km.
  EXPECT_NEAR(Norm(from_afar.state.teme.position_km), 6730, 40);

  const SatelliteStateResult overhead =
      SatelliteTracker(Iss(), {below.latitude_deg, below.longitude_deg, 0}).StateAt(time);
  ASSERT_EQ(overhead.error, Sgp4Error::kNone);
  EXPECT_NEAR(overhead.state.look.elevation_deg, 90, 1e-6);
  EXPECT_NEAR(overhead.state.look.range_km, below.altitude_km, 1e-6);
  // Whether the satellite is sunlit must not depend on the station.
  EXPECT_EQ(overhead.state.sunlit, from_afar.state.sunlit);
}

TEST(SatelliteState, SunlitFollowsTheSunAndTheOrbit) {
  // Over half an orbit apart the ISS cannot be in shadow both times, and its
  // sunlit side faces the sun.
  const SatelliteTracker tracker(Iss(), {0, 0, 0});
  // Samples every 4 minutes from 0 to 88 minutes, about one orbit at 15.72 revolutions per day
  // (1440 / 15.72 ≈ 91.6 min).
  for (int minute = 0; minute < 92; minute += 4) {
    const UtcInstant time = Iss().epoch + std::chrono::minutes{minute};
    const SatelliteStateResult state = tracker.StateAt(time);
    ASSERT_EQ(state.error, Sgp4Error::kNone);
    const Vec3 sun = SunPosition(JulianDate(time));
    // A positive dot product puts the satellite on the sun's side of the earth, where it cannot be
    // in shadow.
    if (Dot(state.state.teme.position_km, sun) > 0) {
      EXPECT_TRUE(state.state.sunlit) << minute << " min";
    }
    // 46 minutes is about half of the 91.6-minute orbit.
    const SatelliteStateResult opposite = tracker.StateAt(time + 46min);
    EXPECT_FALSE(!state.state.sunlit && !opposite.state.sunlit) << minute << " min";
  }
}

TEST(SatelliteState, ADecayedSatelliteHasNoState) {
  // MINOTAUR R/B, lost some 50 minutes after these elements.
  const ElementSetRead minotaur =
      ReadElementLines("1 28872U 05037B   05333.02012661  .25992681  00000-0  24476-3 0  1534",
                       "2 28872  96.4736 157.9986 0303955 244.0492 110.6523 16.46015938 10708");
  ASSERT_TRUE(minotaur.set) << minotaur.error;
  const SatelliteTracker tracker(*minotaur.set, {0, 0, 0});
  // Fine at 50 minutes and decayed at 55, so the failure surfaces as an error and not as a state.
  EXPECT_EQ(tracker.StateAt(minotaur.set->epoch + 50min).error, Sgp4Error::kNone);
  const SatelliteStateResult lost = tracker.StateAt(minotaur.set->epoch + 55min);
  EXPECT_EQ(lost.error, Sgp4Error::kDecayed);
  EXPECT_EQ(Sgp4ErrorText(lost.error), "the satellite has decayed");
}

}  // namespace
}  // namespace zarvo
