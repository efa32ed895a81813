#pragma once

#include <string_view>

#include "orbit/tle.h"
#include "orbit/vec3.h"

namespace zarvo {

// Why SGP4 gives no state. The numbers are those the published listings use.
enum class Sgp4Error {
  kNone = 0,
  kMeanEccentricity = 1,       // mean eccentricity ≥ 1 or < -0.001
  kMeanMotion = 2,             // mean motion ≤ 0
  kPerturbedEccentricity = 3,  // perturbed eccentricity < 0 or > 1
  kSemiLatusRectum = 4,        // semi-latus rectum < 0
  kDecayed = 6,                // orbit below the earth's surface
  kDeepSpace = 10,             // period ≥ 225 min: needs SDP4, not computed here
};

// "the satellite has decayed", …
std::string_view Sgp4ErrorText(Sgp4Error error);

// Position and velocity in TEME (true equator, mean equinox of date).
struct TemeState {
  Vec3 position_km;
  Vec3 velocity_km_s;
};

struct Sgp4Result {
  TemeState state;  // meaningless unless error is kNone
  Sgp4Error error = Sgp4Error::kNone;
};

// Near-earth SGP4 with WGS-72, as "Revisiting Spacetrack Report #3" (2006)
// gives it, including the simplified drag of perigees below 220 km and the
// lower atmosphere parameter of perigees below 156 km.
class Sgp4 {
 public:
  explicit Sgp4(const ElementSet& elements);

  // Set when the elements cannot be propagated at all (deep space, or no
  // state at epoch); every Propagate then returns it.
  Sgp4Error InitError() const { return init_error_; }
  const ElementSet& Elements() const { return elements_; }

  Sgp4Result Propagate(double minutes_since_epoch) const;

 private:
  // The coefficients keep the names of the published listings, to be read beside them.
  ElementSet elements_;
  Sgp4Error init_error_ = Sgp4Error::kNone;
  bool simple_drag_ = false;  // perigee below 220 km: the higher drag terms are left out

  double no_ = 0;  // Brouwer mean motion, radians / minute
  double ao_ = 0;
  double eta_ = 0;
  double cosio_ = 0, sinio_ = 0;
  double con41_ = 0, x1mth2_ = 0, x7thm1_ = 0;
  double cc1_ = 0, cc4_ = 0, cc5_ = 0;
  double d2_ = 0, d3_ = 0, d4_ = 0;
  double t2cof_ = 0, t3cof_ = 0, t4cof_ = 0, t5cof_ = 0;
  double mdot_ = 0, argpdot_ = 0, nodedot_ = 0, nodecf_ = 0;
  double omgcof_ = 0, xmcof_ = 0, delmo_ = 0, sinmao_ = 0;
  double xlcof_ = 0, aycof_ = 0;
};

}  // namespace zarvo
