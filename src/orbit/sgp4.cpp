/*
 * Near-earth SGP4 in two stages. The constructor turns one element set into secular rates and drag
 * coefficients that depend only on the elements, then propagates once to time zero so that
 * elements giving no state at epoch fail there. Propagate reads those members for any time in
 * minutes from epoch: secular gravity and drag, long-period terms, an iterative Kepler solution,
 * short-period terms, then TEME position and velocity or the first error met. Nothing changes
 * after construction, so Propagate can be called any number of times in any order.
 */
#include "orbit/sgp4.h"

#include <cmath>

#include "orbit/wgs72.h"

namespace zarvo {
namespace {

using wgs72::kJ2;
using wgs72::kJ4;
using wgs72::kRadius;
// The J3 terms are only ever needed divided by J2.
constexpr double kJ3OverJ2 = wgs72::kJ3 / wgs72::kJ2;
constexpr double kTwoThirds = 2.0 / 3.0;
// Guards the division of the long-period term for an inclination of 180°.
constexpr double kTiny = 1.5e-12;

}  // namespace

// The return after the switch covers values outside the enumerators, such as a cast integer.
std::string_view Sgp4ErrorText(Sgp4Error error) {
  switch (error) {
    case Sgp4Error::kNone:
      return "no error";
    case Sgp4Error::kMeanEccentricity:
      return "the mean eccentricity is out of range";
    case Sgp4Error::kMeanMotion:
      return "the mean motion is below zero";
    case Sgp4Error::kPerturbedEccentricity:
      return "the perturbed eccentricity is out of range";
    case Sgp4Error::kSemiLatusRectum:
      return "the semi-latus rectum is below zero";
    case Sgp4Error::kDecayed:
      return "the satellite has decayed";
    case Sgp4Error::kDeepSpace:
      return "the orbit is a deep-space orbit; only near-earth orbits are computed";
  }
  return "unknown error";
}

Sgp4::Sgp4(const ElementSet& elements) : elements_(elements) {
  const double ecco = elements.eccentricity;
  const double inclo = elements.inclination;
  const double argpo = elements.argument_of_perigee;
  const double bstar = elements.bstar;

  // A deep-space orbit stops here with every coefficient left at zero; Propagate then returns
  // kDeepSpace before reading any of them.
  no_ = wgs72::BrouwerMeanMotion(elements.mean_motion, ecco, inclo);
  // Two pi over the mean motion in radians per minute is the period in minutes; 15 revolutions a
  // day gives no_ near 0.065 and a period near 96 minutes, well under 225.
  if (kTwoPi / no_ >= kDeepSpacePeriodMinutes) {
    init_error_ = Sgp4Error::kDeepSpace;
    return;
  }
  const double eccsq = ecco * ecco;
  const double omeosq = 1 - eccsq;
  const double rteosq = std::sqrt(omeosq);
  cosio_ = std::cos(inclo);
  sinio_ = std::sin(inclo);
  const double cosio2 = cosio_ * cosio_;
  // Semi-major axis in earth radii from the mean motion, by Kepler's third law in the units of
  // kXke.
  ao_ = std::pow(wgs72::kXke / no_, kTwoThirds);
  const double po = ao_ * omeosq;
  const double con42 = 1 - 5 * cosio2;
  con41_ = -con42 - cosio2 - cosio2;
  const double posq = po * po;
  const double rp = ao_ * (1 - ecco);

  // rp is in earth radii from the centre, so 220 / kRadius + 1 is the radius 220 km above the
  // surface.
  simple_drag_ = rp < 220 / kRadius + 1;
  // The atmosphere's density parameter s and (q0 - s)^4, lowered for low perigees.
  double sfour = 78 / kRadius + 1;
  double qzms24 = std::pow((120 - 78) / kRadius, 4);
  // Perigee height in km. Below 156 km, s becomes the perigee height minus 78 km, floored at 20 km
  // for perigees under 98 km, and (q0 - s)^4 follows; a 130 km perigee gives s = 52 km.
  const double perigee_km = (rp - 1) * kRadius;
  if (perigee_km < 156) {
    sfour = perigee_km < 98 ? 20 : perigee_km - 78;
    qzms24 = std::pow((120 - sfour) / kRadius, 4);
    // Back to earth radii from the centre, the same form as the default value.
    sfour = sfour / kRadius + 1;
  }
  const double pinvsq = 1 / posq;
  const double tsi = 1 / (ao_ - sfour);
  eta_ = ao_ * ecco * tsi;
  const double etasq = eta_ * eta_;
  const double eeta = ecco * eta_;
  // fabs keeps the base of the 3.5 power below from being negative.
  const double psisq = std::fabs(1 - etasq);
  const double coef = qzms24 * std::pow(tsi, 4);
  const double coef1 = coef / std::pow(psisq, 3.5);
  const double cc2 = coef1 * no_ *
                     (ao_ * (1 + 1.5 * etasq + eeta * (4 + etasq)) +
                      0.375 * kJ2 * tsi / psisq * con41_ * (8 + 3 * etasq * (8 + etasq)));
  // With B* zero, cc1_ and the d coefficients are zero, and the cc4_ and cc5_ terms vanish in
  // Propagate, which multiplies them by B*.
  cc1_ = bstar * cc2;
  // cc3 and xmcof_ divide by the eccentricity, so orbits with e at or below 1e-4 set them to zero
  // instead.
  const double cc3 = ecco > 1e-4 ? -2 * coef * tsi * kJ3OverJ2 * no_ * sinio_ / ecco : 0;
  x1mth2_ = 1 - cosio2;
  cc4_ = 2 * no_ * coef1 * ao_ * omeosq *
         (eta_ * (2 + 0.5 * etasq) + ecco * (0.5 + 2 * etasq) -
          kJ2 * tsi / (ao_ * psisq) *
              (-3 * con41_ * (1 - 2 * eeta + etasq * (1.5 - 0.5 * eeta)) +
               0.75 * x1mth2_ * (2 * etasq - eeta * (1 + etasq)) * std::cos(2 * argpo)));
  cc5_ = 2 * coef1 * ao_ * omeosq * (1 + 2.75 * (etasq + eeta) + eeta * etasq);

  const double cosio4 = cosio2 * cosio2;
  const double temp1 = 1.5 * kJ2 * pinvsq * no_;
  const double temp2 = 0.5 * temp1 * kJ2 * pinvsq;
  const double temp3 = -0.46875 * kJ4 * pinvsq * pinvsq * no_;
  mdot_ = no_ + 0.5 * temp1 * rteosq * con41_ +
          0.0625 * temp2 * rteosq * (13 - 78 * cosio2 + 137 * cosio4);
  argpdot_ = -0.5 * temp1 * con42 + 0.0625 * temp2 * (7 - 114 * cosio2 + 395 * cosio4) +
             temp3 * (3 - 36 * cosio2 + 49 * cosio4);
  const double xhdot1 = -temp1 * cosio_;
  nodedot_ = xhdot1 + (0.5 * temp2 * (4 - 19 * cosio2) + 2 * temp3 * (3 - 7 * cosio2)) * cosio_;
  omgcof_ = bstar * cc3 * std::cos(argpo);
  xmcof_ = ecco > 1e-4 ? -kTwoThirds * coef * bstar / eeta : 0;
  nodecf_ = 3.5 * omeosq * xhdot1 * cc1_;
  t2cof_ = 1.5 * cc1_;
  // cos i is at least -1, so the denominator is never below kTiny.
  const double one_plus_cos = std::fabs(cosio_ + 1) > kTiny ? 1 + cosio_ : kTiny;
  xlcof_ = -0.25 * kJ3OverJ2 * sinio_ * (3 + 5 * cosio_) / one_plus_cos;
  aycof_ = -0.5 * kJ3OverJ2 * sinio_;
  // Epoch values of (1 + eta cos M)^3 and sin M; Propagate subtracts them so that its periodic
  // drag corrections are zero at t = 0.
  delmo_ = std::pow(1 + eta_ * std::cos(elements.mean_anomaly), 3);
  sinmao_ = std::sin(elements.mean_anomaly);
  x7thm1_ = 7 * cosio2 - 1;

  // Under simple drag d2_..d4_ and t3cof_..t5cof_ stay zero, and Propagate does not read them.
  if (!simple_drag_) {
    const double cc1sq = cc1_ * cc1_;
    d2_ = 4 * ao_ * tsi * cc1sq;
    const double temp = d2_ * tsi * cc1_ / 3;
    d3_ = (17 * ao_ + sfour) * temp;
    d4_ = 0.5 * temp * ao_ * tsi * (221 * ao_ + 31 * sfour) * cc1_;
    t3cof_ = d2_ + 2 * cc1sq;
    t4cof_ = 0.25 * (3 * d3_ + cc1_ * (12 * d2_ + 10 * cc1sq));
    t5cof_ = 0.2 * (3 * d4_ + 12 * cc1_ * d3_ + 6 * d2_ * d2_ + 15 * cc1sq * (2 * d2_ + cc1sq));
  }
  // init_error_ is still kNone during this call, so the whole path runs; a perigee below the
  // surface, for one, fails here and then fails every later call.
  init_error_ = Propagate(0).error;
}

Sgp4Result Sgp4::Propagate(double t) const {
  // The constructor's error is returned for every time, without computing anything.
  if (init_error_ != Sgp4Error::kNone) return {{}, init_error_};
  const ElementSet& el = elements_;
  const double bstar = el.bstar;

  // Secular gravity and atmospheric drag.
  const double xmdf = el.mean_anomaly + mdot_ * t;
  // t is in minutes and is negative before the epoch; the angles grow linearly here and are
  // wrapped only after the drag terms.
  const double argpdf = el.argument_of_perigee + argpdot_ * t;
  const double nodedf = el.right_ascension + nodedot_ * t;
  double argpm = argpdf;
  double mm = xmdf;
  const double t2 = t * t;
  double nodem = nodedf + nodecf_ * t2;
  // Drag corrections: tempa scales the semi-major axis, tempe lowers the eccentricity, templ
  // (times no_) advances the mean anomaly.
  double tempa = 1 - cc1_ * t;
  double tempe = bstar * cc4_ * t;
  double templ = t2cof_ * t2;
  // The full drag model adds cubic and quartic terms and the periodic delm, taken from the drag
  // mean anomaly xmdf and measured from its epoch value.
  if (!simple_drag_) {
    const double delomg = omgcof_ * t;
    const double delmtemp = 1 + eta_ * std::cos(xmdf);
    const double delm = xmcof_ * (delmtemp * delmtemp * delmtemp - delmo_);
    const double temp = delomg + delm;
    mm = xmdf + temp;
    argpm = argpdf - temp;
    const double t3 = t2 * t;
    const double t4 = t3 * t;
    tempa = tempa - d2_ * t2 - d3_ * t3 - d4_ * t4;
    tempe = tempe + bstar * cc5_ * (std::sin(mm) - sinmao_);
    templ = templ + t3cof_ * t3 + t4 * (t4cof_ + t * t5cof_);
  }

  if (no_ <= 0) return {{}, Sgp4Error::kMeanMotion};
  // ao_ is (xke / no)^(2/3), computed once.
  const double am = ao_ * tempa * tempa;
  // Mean motion from the decayed semi-major axis: am = ao_ · tempa², nm = kXke / am^1.5.
  const double nm = wgs72::kXke / (am * std::sqrt(am));
  double em = el.eccentricity;
  const double inclm = el.inclination;
  em = em - tempe;
  // Drag can push the eccentricity out of range at large |t|. Values down to -0.001 pass and are
  // raised to 1e-6 on the next line, so later square roots and divisions see a positive e.
  if (em >= 1 || em < -0.001) return {{}, Sgp4Error::kMeanEccentricity};
  if (em < 1e-6) em = 1e-6;
  mm = mm + no_ * templ;
  // Wrapping the mean longitude and then recovering mm from it keeps the three angles consistent
  // modulo 2π; fmod keeps the sign, so they lie in (-2π, 2π).
  double xlm = mm + argpm + nodem;
  nodem = std::fmod(nodem, kTwoPi);
  argpm = std::fmod(argpm, kTwoPi);
  xlm = std::fmod(xlm, kTwoPi);
  mm = std::fmod(xlm - argpm - nodem, kTwoPi);

  // Near earth there are no lunar-solar terms: the perturbed elements are the mean ones.
  const double ep = em;
  const double xincp = inclm;
  const double argpp = argpm;
  const double nodep = nodem;
  const double mp = mm;
  const double sinip = sinio_;
  const double cosip = cosio_;
  if (ep < 0 || ep > 1) return {{}, Sgp4Error::kPerturbedEccentricity};

  // Long-period periodics.
  const double axnl = ep * std::cos(argpp);
  // axnl and aynl form the eccentricity vector in equinoctial form; aycof_ and xlcof_ add the J3
  // long-period terms, scaled by 1/p.
  double temp = 1 / (am * (1 - ep * ep));
  const double aynl = ep * std::sin(argpp) + temp * aycof_;
  const double xl = mp + argpp + nodep + temp * xlcof_ * axnl;

  // Kepler's equation, in the elements' equinoctial form.
  const double u = std::fmod(xl - nodep, kTwoPi);
  double eo1 = u;
  double tem5 = 9999.9;
  double sineo1 = 0;
  double coseo1 = 0;
  // Newton iteration for E + ω, at most ten steps, stopping once a step is below 1e-12. Each step
  // is capped at ±0.95 rad so that a poor start cannot overshoot. tem5 starts large, so the loop
  // runs at least once and sets sineo1 and coseo1.
  for (int step = 1; std::fabs(tem5) >= 1e-12 && step <= 10; ++step) {
    sineo1 = std::sin(eo1);
    coseo1 = std::cos(eo1);
    tem5 = 1 - coseo1 * axnl - sineo1 * aynl;
    tem5 = (u - aynl * coseo1 + axnl * sineo1 - eo1) / tem5;
    if (std::fabs(tem5) >= 0.95) tem5 = tem5 > 0 ? 0.95 : -0.95;
    eo1 = eo1 + tem5;
  }

  // Short-period periodics.
  const double ecose = axnl * coseo1 + aynl * sineo1;
  const double esine = axnl * sineo1 - aynl * coseo1;
  const double el2 = axnl * axnl + aynl * aynl;
  // A negative semi-latus rectum means the eccentricity vector has grown longer than 1.
  const double pl = am * (1 - el2);
  if (pl < 0) return {{}, Sgp4Error::kSemiLatusRectum};
  const double rl = am * (1 - ecose);
  const double rdotl = std::sqrt(am) * esine / rl;
  const double rvdotl = std::sqrt(pl) / rl;
  const double betal = std::sqrt(1 - el2);
  temp = esine / (1 + betal);
  const double sinu = am / rl * (sineo1 - aynl - axnl * temp);
  const double cosu = am / rl * (coseo1 - axnl + aynl * temp);
  // atan2 keeps the quadrant of the argument of latitude.
  double su = std::atan2(sinu, cosu);
  const double sin2u = (cosu + cosu) * sinu;
  const double cos2u = 1 - 2 * sinu * sinu;
  temp = 1 / pl;
  const double temp1 = 0.5 * kJ2 * temp;
  const double temp2 = temp1 * temp;

  // Radius in earth radii with short-period J2 terms; below 1 the satellite would be inside the
  // earth, reported as decayed.
  const double mrt = rl * (1 - 1.5 * temp2 * betal * con41_) + 0.5 * temp1 * x1mth2_ * cos2u;
  if (mrt < 1) return {{}, Sgp4Error::kDecayed};
  su = su - 0.25 * temp2 * x7thm1_ * sin2u;
  const double xnode = nodep + 1.5 * temp2 * cosip * sin2u;
  const double xinc = xincp + 1.5 * temp2 * cosip * sinip * cos2u;
  const double mvt = rdotl - nm * temp1 * x1mth2_ * sin2u / wgs72::kXke;
  const double rvdot = rvdotl + nm * temp1 * (x1mth2_ * cos2u + 1.5 * con41_) / wgs72::kXke;

  // Orientation vectors.
  const double sinsu = std::sin(su);
  const double cossu = std::cos(su);
  const double snod = std::sin(xnode);
  const double cnod = std::cos(xnode);
  const double sini = std::sin(xinc);
  const double cosi = std::cos(xinc);
  const double xmx = -snod * cosi;
  const double xmy = cnod * cosi;
  // uv points along the radius and vv along the transverse direction in the orbital plane, both
  // unit vectors in TEME.
  const Vec3 uv{xmx * sinsu + cnod * cossu, xmy * sinsu + snod * cossu, sini * sinsu};
  const Vec3 vv{xmx * cossu - cnod * sinsu, xmy * cossu - snod * sinsu, sini * cossu};

  // The position needs only kRadius; the velocity terms also need kXke / 60 to come out in km/s.
  const double km_per_s = kRadius * wgs72::kXke / 60;
  Sgp4Result result;
  result.state.position_km = (mrt * kRadius) * uv;
  result.state.velocity_km_s = km_per_s * (mvt * uv + rvdot * vv);
  return result;
}

}  // namespace zarvo
