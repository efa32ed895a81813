#include "orbit/passes.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "orbit/orbit_time.h"

namespace zarvo {
namespace {

constexpr double kSecond = 1.0 / 60;  // in minutes, as the propagator counts
// Above the horizon a pass is sampled this often; it has one highest point,
// so the samples cannot step over its setting.
constexpr double kAboveStep = 20 * kSecond;
constexpr double kEarthTurnDegPerMinute = 360.98564736629 / 1440;

// Elevations of the satellite at minutes since its epoch.
class StationSky {
 public:
  StationSky(const Sgp4& orbit, const GroundStation& station)
      : orbit_(orbit), station_(station), epoch_julian_date_(JulianDate(orbit.Elements().epoch)) {}

  // A time the orbit cannot be propagated counts as below the horizon.
  LookAngles At(double minutes) const {
    const Sgp4Result result = orbit_.Propagate(minutes);
    if (result.error != Sgp4Error::kNone) return {0, -90, 0};
    const double gmst = Gmst(epoch_julian_date_ + minutes / 1440);
    return station_.Look(TemeToEcef(result.state.position_km, gmst));
  }
  double Elevation(double minutes) const { return At(minutes).elevation_deg; }

 private:
  const Sgp4& orbit_;
  StationView station_;
  double epoch_julian_date_;
};

// The time between a sample below the horizon and one above (either order) at
// which the satellite crosses it, to a millisecond.
double Crossing(const StationSky& sky, double below, double above) {
  while (std::fabs(above - below) > 1e-3 * kSecond) {
    const double middle = 0.5 * (below + above);
    (sky.Elevation(middle) > 0 ? above : below) = middle;
  }
  return 0.5 * (below + above);
}

// The highest point between two times, by golden-section search.
double Highest(const StationSky& sky, double low, double high) {
  const double ratio = (std::sqrt(5.0) - 1) / 2;
  double a = high - ratio * (high - low);
  double b = low + ratio * (high - low);
  double elevation_a = sky.Elevation(a);
  double elevation_b = sky.Elevation(b);
  while (high - low > 0.01 * kSecond) {
    if (elevation_a < elevation_b) {
      low = a;
      a = b;
      elevation_a = elevation_b;
      b = low + ratio * (high - low);
      elevation_b = sky.Elevation(b);
    } else {
      high = b;
      b = a;
      elevation_b = elevation_a;
      a = high - ratio * (high - low);
      elevation_a = sky.Elevation(a);
    }
  }
  return 0.5 * (low + high);
}

struct PassFound {
  SatellitePass pass;
  double below_after = 0;  // the first sample after it that is below the horizon
};

class PassFinder {
 public:
  PassFinder(const Sgp4& orbit, const GroundStation& station)
      : sky_(orbit, station), epoch_(orbit.Elements().epoch) {
    const ElementSet& elements = orbit.Elements();
    const double e = elements.eccentricity;
    period_ = elements.PeriodMinutes();
    // The central angle between station and satellite changes no faster than
    // the satellite moves at perigee plus the earth turns, and below the
    // horizon the elevation changes no faster than that angle.
    const double perigee_rate_deg =
        elements.mean_motion * kDegrees * (1 + e) * (1 + e) / std::pow(1 - e * e, 1.5);
    fastest_deg_per_minute_ = perigee_rate_deg + kEarthTurnDegPerMinute;
  }

  double Period() const { return period_; }
  const StationSky& Sky() const { return sky_; }

  // A safe step from a time the satellite is `elevation` below the horizon; half
  // the bound leaves room for the ellipsoid and an orbit's change of height.
  double StepBelow(double elevation) const {
    return std::max(0.5 * -elevation / fastest_deg_per_minute_, kSecond);
  }

  // The pass that rises between `below` and `above`, followed until it sets
  // (or one period on, for an orbit that does not set).
  PassFound Follow(double below, double above) const {
    const double aos = below < above ? Crossing(sky_, below, above) : below;
    double best = above;
    double best_elevation = sky_.Elevation(above);
    double last_above = above;
    double t = above + kAboveStep;
    double elevation = sky_.Elevation(t);
    while (elevation > 0 && t < aos + period_) {
      if (elevation > best_elevation) {
        best = t;
        best_elevation = elevation;
      }
      last_above = t;
      t += kAboveStep;
      elevation = sky_.Elevation(t);
    }
    const double los = elevation > 0 ? t : Crossing(sky_, t, last_above);
    const double tca =
        Highest(sky_, std::max(aos, best - kAboveStep), std::min(los, best + kAboveStep));
    PassFound found;
    found.pass.aos = ToUtc(aos);
    found.pass.tca = ToUtc(tca);
    found.pass.los = ToUtc(los);
    found.pass.max_elevation_deg = sky_.Elevation(tca);
    found.pass.aos_azimuth_deg = sky_.At(aos).azimuth_deg;
    found.pass.los_azimuth_deg = sky_.At(los).azimuth_deg;
    found.below_after = t;
    return found;
  }

  double ToMinutes(UtcSeconds time) const { return MinutesBetween(epoch_, time); }

 private:
  UtcSeconds ToUtc(double minutes) const {
    const auto offset = std::chrono::microseconds{std::llround(minutes * 60e6)};
    return std::chrono::round<std::chrono::seconds>(epoch_ + offset);
  }

  StationSky sky_;
  UtcInstant epoch_;
  double period_ = 0;
  double fastest_deg_per_minute_ = 0;
};

}  // namespace

std::vector<SatellitePass> FindPasses(const Sgp4& orbit, const GroundStation& station, UtcSeconds from,
                             UtcSeconds to) {
  std::vector<SatellitePass> passes;
  if (orbit.InitError() != Sgp4Error::kNone || to < from) return passes;
  const PassFinder finder(orbit, station);
  const StationSky& sky = finder.Sky();
  const double start = finder.ToMinutes(from);
  const double end = finder.ToMinutes(to);

  double t = start;
  double elevation = sky.Elevation(t);
  if (elevation > 0) {
    // Under way at the start: look back for its rising.
    double above = t;
    double back = t - kAboveStep;
    while (sky.Elevation(back) > 0 && back > start - finder.Period()) {
      above = back;
      back -= kAboveStep;
    }
    const PassFound found = finder.Follow(back, above);
    passes.push_back(found.pass);
    t = found.below_after;
    elevation = sky.Elevation(t);
  }
  while (t < end) {
    const double below = t;
    t = std::min(t + finder.StepBelow(elevation), end);
    elevation = sky.Elevation(t);
    if (elevation > 0) {
      const PassFound found = finder.Follow(below, t);
      passes.push_back(found.pass);
      t = found.below_after;
      elevation = sky.Elevation(t);
    }
  }
  return passes;
}

}  // namespace zarvo
