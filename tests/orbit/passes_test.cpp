/*
 * Checks FindPasses, for the ISS elements and a station at latitude 52.0, longitude 4.37, against
 * elevations sampled from a SatelliteTracker over the two days after the element epoch. The
 * fixture builds iss_ first, because orbit_ and tracker_ are constructed from it in declaration
 * order. from_ is floored to a whole second so that one-second steps land on whole seconds. One
 * test compares the passes with a second-by-second scan, one checks the order of AOS, TCA and LOS
 * and their rounding, and one checks that windows starting, ending or lying wholly inside a pass
 * still return that pass whole.
 */
#include "orbit/passes.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "orbit/satellite_state.h"
#include "orbit/tle.h"

namespace zarvo {
namespace {

using namespace std::chrono_literals;

ElementSet Iss() {
  return *ReadElementLines("1 25544U 98067A   08264.51782528 -.00002182  00000-0 -11606-4 0  2927",
                           "2 25544  51.6416 247.4627 0006703 130.5360 325.0288 15.72125391563537")
              .set;
}

const GroundStation kDelft{52.0, 4.37, 0};

class PassesTest : public testing::Test {
 protected:
  // Reads the elevation without checking the StateAt error.
  double Elevation(UtcSeconds time) const {
    return tracker_.StateAt(time).state.look.elevation_deg;
  }

  const ElementSet iss_ = Iss();
  const Sgp4 orbit_{iss_};
  const SatelliteTracker tracker_{iss_, kDelft};
  const UtcSeconds from_ = std::chrono::floor<std::chrono::seconds>(iss_.epoch);
  const UtcSeconds to_ = from_ + std::chrono::days{2};
};

// Whole seconds above the horizon, one after another, as a slow search sees them.
struct Interval {
  UtcSeconds first, last;
};

TEST_F(PassesTest, AgreesWithASecondBySecondSearch) {
  std::vector<Interval> seen;
  bool above = false;
  // A rising edge opens an interval; every further second above the horizon extends its last
  // second.
  for (UtcSeconds t = from_; t <= to_; t += 1s) {
    const bool now_above = Elevation(t) > 0;
    if (now_above && !above) seen.push_back({t, t});
    if (now_above) seen.back().last = t;
    above = now_above;
  }
  // Two days must give more than four visible passes for the comparison to mean anything.
  ASSERT_GT(seen.size(), 4u);

  const std::vector<SatellitePass> passes = FindPasses(orbit_, kDelft, from_, to_);
  ASSERT_EQ(passes.size(), seen.size());
  for (std::size_t i = 0; i < passes.size(); ++i) {
    const SatellitePass& pass = passes[i];
    // Rounded to the nearest second: the first second above is AOS or the next.
    EXPECT_LE(pass.aos, seen[i].first) << i;
    EXPECT_GE(pass.aos + 1s, seen[i].first) << i;
    // Likewise the last second above is LOS or the second before it.
    EXPECT_GE(pass.los, seen[i].last) << i;
    EXPECT_LE(pass.los - 1s, seen[i].last) << i;
  }
}

TEST_F(PassesTest, EachPassRisesPeaksAndSetsInOrder) {
  const std::vector<SatellitePass> passes = FindPasses(orbit_, kDelft, from_, to_);
  ASSERT_FALSE(passes.empty());
  for (std::size_t i = 0; i < passes.size(); ++i) {
    const SatellitePass& pass = passes[i];
    EXPECT_LT(pass.aos, pass.tca) << i;
    EXPECT_LT(pass.tca, pass.los) << i;
    if (i > 0) {
      EXPECT_LT(passes[i - 1].los, pass.aos) << i;
    }

    // Elevation 0 within the second at both ends.
    EXPECT_LT(Elevation(pass.aos - 1s), 0) << i;
    EXPECT_GT(Elevation(pass.aos + 1s), 0) << i;
    EXPECT_GT(Elevation(pass.los - 1s), 0) << i;
    EXPECT_LT(Elevation(pass.los + 1s), 0) << i;

    // TCA is the nearest second to the highest point: a local maximum, and
    // no second of the pass rises above the greatest elevation.
    EXPECT_GE(Elevation(pass.tca), Elevation(pass.tca - 1s)) << i;
    EXPECT_GE(Elevation(pass.tca), Elevation(pass.tca + 1s)) << i;
    // Checks every second of the pass, not only the neighbours of TCA.
    for (UtcSeconds t = pass.aos; t <= pass.los; t += 1s) {
      ASSERT_LE(Elevation(t), pass.max_elevation_deg + 1e-9) << i;
    }
    // AOS and LOS azimuths must agree with the tracker's within 0.5°.
    EXPECT_NEAR(pass.aos_azimuth_deg, tracker_.StateAt(pass.aos).state.look.azimuth_deg, 0.5) << i;
    EXPECT_NEAR(pass.los_azimuth_deg, tracker_.StateAt(pass.los).state.look.azimuth_deg, 0.5) << i;
  }
}

TEST_F(PassesTest, PassesAcrossTheWindowEdgesAreFoundWhole) {
  const std::vector<SatellitePass> passes = FindPasses(orbit_, kDelft, from_, to_);
  ASSERT_GT(passes.size(), 2u);
  const SatellitePass& middle = passes[1];
  const auto same = [](const SatellitePass& a, const SatellitePass& b) {
    return a.aos == b.aos && a.tca == b.tca && a.los == b.los;
  };

  // A window starting at TCA, in the middle of the pass, must still return the pass with its
  // earlier AOS.
  const std::vector<SatellitePass> from_inside =
      FindPasses(orbit_, kDelft, middle.tca, middle.tca + 1h);
  ASSERT_FALSE(from_inside.empty());
  EXPECT_TRUE(same(from_inside.front(), middle));

  const std::vector<SatellitePass> to_inside =
      FindPasses(orbit_, kDelft, middle.tca - 1h, middle.tca);
  ASSERT_FALSE(to_inside.empty());
  EXPECT_TRUE(same(to_inside.back(), middle));

  // A window lying strictly inside one pass must yield exactly that pass, with its full bounds.
  const std::vector<SatellitePass> within =
      FindPasses(orbit_, kDelft, middle.aos + 1s, middle.los - 1s);
  ASSERT_EQ(within.size(), 1u);
  EXPECT_TRUE(same(within.front(), middle));
}

}  // namespace
}  // namespace zarvo
