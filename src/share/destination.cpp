/*
 * Holds the one table of destination kinds and the lookups built on it, so callers reach a
 * destination's key, name, request and check through its row.
 */
#include "share/destination.h"

#include <array>

#include "share/influx_destination.h"
#include "share/sids_destination.h"

namespace zarvo {
namespace {

// Rows must stand in the order of the Destination enum: KindOf indexes by the enum's value, so
// kSids (0) is row 0 and kInflux (1) row 1.
const std::array<DestinationKind, 2> kKinds = {
    SidsDestination(),
    InfluxDestination(),
};

}  // namespace

std::span<const DestinationKind> DestinationKinds() { return kKinds; }

const DestinationKind& KindOf(Destination destination) {
  return kKinds[static_cast<std::size_t>(destination)];
}

std::vector<Destination> EnabledDestinations(const StationSettings& settings) {
  std::vector<Destination> destinations;
  for (const DestinationKind& kind : kKinds) {
    if (kind.enabled(settings)) destinations.push_back(kind.destination);
  }
  return destinations;
}

std::vector<std::string> EnabledDestinationKeys(const StationSettings& settings) {
  std::vector<std::string> keys;
  for (const Destination destination : EnabledDestinations(settings)) {
    keys.emplace_back(DestinationKey(destination));
  }
  return keys;
}

// A file that could not be read gives its error alone; its settings are not checked.
std::vector<std::string> SharingRefusals(const StationSettingsRead& read, const std::string& path) {
  if (read.error) return {*read.error};
  std::vector<std::string> refusals;
  for (const std::string& problem : SharingProblems(read.settings)) {
    refusals.push_back(path + ": " + problem);
  }
  return refusals;
}

}  // namespace zarvo
