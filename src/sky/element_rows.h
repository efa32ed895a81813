#pragma once

#include <string>
#include <string_view>

#include "archive/orbit_store.h"

namespace zarvo {

// An element set as the Orbital elements window lists it.
struct ElementSetRow {
  std::string name;
  std::string catalogue_number;
  std::string epoch;  // "YYYY-MM-DD HH:MM:SS", UTC
  std::string age;    // days from the epoch to now, one decimal: "3.2 days"
  bool old = false;   // more than kOldElementsDays from now

  friend bool operator==(const ElementSetRow&, const ElementSetRow&) = default;
};

ElementSetRow ElementSetRowOf(const StoredElementSet& set, UtcSeconds now,
                              std::string_view decimal_separator);

}  // namespace zarvo
