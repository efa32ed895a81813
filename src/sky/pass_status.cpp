/*
 * Builds the live window's one-line pass status: the first predicted pass whose LOS is not yet
 * past is picked, and small formatters turn its clock times, the wait until AOS and the elevations
 * into text.
 */
#include "sky/pass_status.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace zarvo {
namespace {

// "14:12 UTC"
std::string ClockText(UtcSeconds time) { return UtcStampText(time).substr(11, 5) + " UTC"; }

// "42 min", "2 h 05 min": whole minutes, rounded up.
std::string WaitText(std::chrono::seconds wait) {
  // Adding 59 before dividing rounds up: 61 s gives 2 min, 60 s gives 1 min, 0 s gives 0 min.
  const long long minutes = (wait.count() + 59) / 60;
  if (minutes < 60) return std::to_string(minutes) + " min";
  char text[32];
  // For example, 125 minutes gives "2 h 05 min".
  std::snprintf(text, sizeof text, "%lld h %02lld min", minutes / 60, minutes % 60);
  return text;
}

std::string DegreesText(double degrees) { return std::to_string(std::lround(degrees)) + "°"; }

}  // namespace

std::string PassStatusText(std::span<const PredictedPass> passes, UtcSeconds now,
                           double elevation_now) {
  // The passes are in time order, so the first pass that has not yet ended is either under way or
  // the next to come.
  const auto next =
      std::ranges::find_if(passes, [now](const PredictedPass& pass) { return pass.los >= now; });
  if (next == passes.end()) return {};
  if (next->aos <= now) {
    return "in pass, LOS " + ClockText(next->los) + ", elevation " + DegreesText(elevation_now);
  }
  return "next pass " + ClockText(next->aos) + ", in " + WaitText(next->aos - now) + ", up to " +
         DegreesText(next->max_elevation_deg);
}

}  // namespace zarvo
