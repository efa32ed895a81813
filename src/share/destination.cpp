#include "share/destination.h"

namespace zarvo {

std::vector<Destination> EnabledDestinations(const StationSettings& settings) {
  std::vector<Destination> destinations;
  if (settings.sids.enabled) destinations.push_back(Destination::kSids);
  if (settings.influx.enabled) destinations.push_back(Destination::kInflux);
  return destinations;
}

std::vector<std::string> EnabledDestinationKeys(const StationSettings& settings) {
  std::vector<std::string> keys;
  for (const Destination destination : EnabledDestinations(settings)) {
    keys.emplace_back(DestinationKey(destination));
  }
  return keys;
}

std::vector<std::string> SharingRefusals(const StationSettingsRead& read, const std::string& path) {
  if (read.error) return {*read.error};
  std::vector<std::string> refusals;
  for (const std::string& problem : SharingProblems(read.settings)) {
    refusals.push_back(path + ": " + problem);
  }
  return refusals;
}

}  // namespace zarvo
