/*
 * Builds one row of the orbital elements list from a stored element set: name, catalogue number,
 * epoch as a UTC stamp and age in days. The row is marked old when the epoch lies more than
 * kOldElementsDays before or after now.
 */
#include "sky/element_rows.h"

#include <cmath>

#include "decoder/display_format.h"
#include "orbit/tle.h"

namespace zarvo {

ElementSetRow ElementSetRowOf(const StoredElementSet& set, UtcSeconds now,
                              std::string_view decimal_separator) {
  const std::chrono::microseconds epoch{set.epoch_us};
  const double days =
      std::chrono::duration<double, std::ratio<86400>>(now.time_since_epoch() - epoch).count();
  return {set.name, std::to_string(set.catalogue_number),
          UtcStampText(UtcSeconds{std::chrono::floor<std::chrono::seconds>(epoch)}),
          FormatDegrees(days, decimal_separator) + " days", std::fabs(days) > kOldElementsDays};
}

}  // namespace zarvo
