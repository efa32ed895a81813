// The published SGP4 verification: the element sets of SGP4-VER.TLE and the
// states the reference code computed from them (tcppver.out), as Debian's
// python3-sgp4 ships both. Only near-earth sets are computed here.

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "orbit/sgp4.h"
#include "orbit/tle.h"

namespace zarvo {
namespace {

// The test is skipped when the verification files are not at this path.
const std::filesystem::path kDataFolder = "/usr/lib/python3/dist-packages/sgp4";

struct VerificationSet {
  ElementSet elements;
  // Only the stop and step are kept; the start is read but not stored.
  double stop_minutes = 0;
  double step_minutes = 0;
};

struct ListedState {
  double minutes = 0;
  Vec3 position_km;
  Vec3 velocity_km_s;
};

struct ListedCase {
  int catalogue_number = 0;
  std::vector<ListedState> states;
};

std::vector<double> Numbers(std::string_view text) {
  std::vector<double> numbers;
  while (true) {
    const std::size_t start = text.find_first_not_of(" \t\r");
    if (start == std::string_view::npos) break;
    text.remove_prefix(start);
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{}) break;
    numbers.push_back(value);
    text.remove_prefix(static_cast<std::size_t>(end - text.data()));
  }
  return numbers;
}

// Line 2 carries the start, stop and step in minutes after column 69.
std::vector<VerificationSet> ReadVerificationSets(std::istream& in) {
  std::vector<VerificationSet> sets;
  std::string line;
  std::string line1;
  while (std::getline(in, line)) {
    if (line.starts_with("1 ")) line1 = line;
    if (!line.starts_with("2 ")) continue;
    const ElementSetRead read = ReadElementLines(line1, line.substr(0, 69), TleChecks::kLenient);
    EXPECT_TRUE(read.set) << read.error << "\n" << line1 << "\n" << line;
    const std::vector<double> times = Numbers(std::string_view(line).substr(69));
    EXPECT_EQ(times.size(), 3u) << line;
    // A failed read is already reported by the expectations above; the set is then skipped so the
    // rest can still be read.
    if (!read.set || times.size() != 3) continue;
    // times[0] is the start and is dropped; [1] is the stop and [2] the step.
    sets.push_back({*read.set, times[1], times[2]});
  }
  return sets;
}

// Each case begins with "NUMBER xx"; each state line holds the minutes, the
// position and the velocity, then columns not compared here.
std::vector<ListedCase> ReadListedCases(std::istream& in) {
  std::vector<ListedCase> cases;
  std::string line;
  while (std::getline(in, line)) {
    // The case number is the first number on its header line; at(0) throws if there is none.
    if (line.find("xx") != std::string::npos) {
      cases.push_back({static_cast<int>(Numbers(line).at(0)), {}});
      continue;
    }
    const std::vector<double> numbers = Numbers(line);
    // Lines with fewer than seven numbers, or any line before the first header, are skipped.
    if (numbers.size() < 7 || cases.empty()) continue;
    cases.back().states.push_back(
        {numbers[0], {numbers[1], numbers[2], numbers[3]}, {numbers[4], numbers[5], numbers[6]}});
  }
  return cases;
}

TEST(Sgp4, MatchesThePublishedVerificationStates) {
  std::ifstream tle_file(kDataFolder / "SGP4-VER.TLE");
  std::ifstream listing_file(kDataFolder / "tcppver.out");
  if (!tle_file || !listing_file) {
    GTEST_SKIP() << "no SGP4 verification data in " << kDataFolder
                 << " (install python3-sgp4 for SGP4-VER.TLE and tcppver.out)";
  }
  const std::vector<VerificationSet> sets = ReadVerificationSets(tle_file);
  const std::vector<ListedCase> cases = ReadListedCases(listing_file);
  // Sets and listings are paired by index; the catalogue number check confirms each pairing.
  ASSERT_EQ(sets.size(), cases.size());

  int near_earth_cases = 0;
  for (std::size_t i = 0; i < sets.size(); ++i) {
    const VerificationSet& set = sets[i];
    const ListedCase& listed = cases[i];
    ASSERT_EQ(set.elements.catalogue_number, listed.catalogue_number);
    const Sgp4 orbit(set.elements);
    // Deep-space sets must be refused at construction with kDeepSpace rather than propagated.
    if (set.elements.IsDeepSpace()) {
      EXPECT_EQ(orbit.InitError(), Sgp4Error::kDeepSpace) << listed.catalogue_number;
      continue;
    }
    ++near_earth_cases;
    ASSERT_FALSE(listed.states.empty()) << listed.catalogue_number;
    for (const ListedState& want : listed.states) {
      const Sgp4Result got = orbit.Propagate(want.minutes);
      ASSERT_EQ(got.error, Sgp4Error::kNone)
          << listed.catalogue_number << " at " << want.minutes << " min";
      // Tolerances are 1e-3 km (1 m) for position and 1e-6 km/s (1 mm/s) for velocity.
      EXPECT_LE(Norm(got.state.position_km - want.position_km), 1e-3)
          << listed.catalogue_number << " at " << want.minutes << " min";
      EXPECT_LE(Norm(got.state.velocity_km_s - want.velocity_km_s), 1e-6)
          << listed.catalogue_number << " at " << want.minutes << " min";
    }
    // A listing that ends before the stop ended with an error at the next time.
    const double last = listed.states.back().minutes;
    if (last < set.stop_minutes - 1e-6) {
      // For example, last = 1440, step = 120 and stop = 2880 give next = 1560, where propagation
      // must fail.
      const double next = std::min(last + set.step_minutes, set.stop_minutes);
      EXPECT_NE(orbit.Propagate(next).error, Sgp4Error::kNone)
          << listed.catalogue_number << " at " << next << " min";
    }
  }
  // The data must contain exactly nine near-earth sets.
  EXPECT_EQ(near_earth_cases, 9);
}

}  // namespace
}  // namespace zarvo
