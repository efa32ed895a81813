#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "orbit/orbit_time.h"

namespace zarvo {

// Orbits with a longer period need the deep-space theory (SDP4), which is not computed.
inline constexpr double kDeepSpacePeriodMinutes = 225;
// Elements further than this from their epoch are told as old.
inline constexpr double kOldElementsDays = 14;

// One two-line element set as published, with the units SGP4 takes.
struct ElementSet {
  std::string name;  // from a name line, without "0 "; may be empty
  std::string line1;
  std::string line2;  // the two lines as read, without line ends or trailing blanks

  int catalogue_number = 0;  // Alpha-5 numbers read as 100000 and above
  UtcInstant epoch;
  double bstar = 0;            // 1 / earth radii
  double mean_motion_dot = 0;  // revolutions / day², as published (ṅ/2)
  double inclination = 0;      // radians
  double right_ascension = 0;  // of the ascending node, radians
  double eccentricity = 0;
  double argument_of_perigee = 0;  // radians
  double mean_anomaly = 0;         // radians
  double mean_motion = 0;          // Kozai, radians / minute

  // Period in minutes from Brouwer's mean motion, as SGP4 decides deep space.
  double PeriodMinutes() const;
  bool IsDeepSpace() const { return PeriodMinutes() >= kDeepSpacePeriodMinutes; }

  // The same set: equal lines, whatever the name.
  bool operator==(const ElementSet& other) const {
    return line1 == other.line1 && line2 == other.line2;
  }
};

enum class TleChecks {
  kStrict,   // 69 columns and nothing more, checksums, near-earth only
  kLenient,  // columns 1–69 only, no checksums, any period: for test data
};

struct ElementSetRead {
  std::optional<ElementSet> set;
  // When there is no set: the reason in plain words and the line at fault (1 or 2).
  std::string error;
  int faulty_line = 0;
  bool deep_space = false;  // the error is the refusal of a deep-space orbit
};

// Reads one set from its two lines.
ElementSetRead ReadElementLines(std::string_view line1, std::string_view line2,
                                TleChecks checks = TleChecks::kStrict);

struct ElementSetsRead {
  std::vector<ElementSet> sets;      // each set once, in the order first met; none on error
  std::optional<std::string> error;  // "line N: REASON", 1-based
};

// Reads a text of 2-line or 3-line sets (the name line may begin "0 "); blank
// lines are skipped. One set that does not read refuses the whole text.
ElementSetsRead ParseElementSets(std::string_view text);

// The same from a file; an unreadable file gives "PATH could not be read: REASON".
ElementSetsRead ReadElementFile(const std::string& path);

struct NearestSet {
  std::size_t index = 0;       // into the sets given
  double days_from_epoch = 0;  // signed: negative before the epoch
  bool old = false;            // more than kOldElementsDays from the epoch
};

// The set whose epoch is nearest to `time`; nullopt for no sets.
std::optional<NearestSet> NearestElementSet(const std::vector<ElementSet>& sets, UtcInstant time);

}  // namespace zarvo
