#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "share/station_settings.h"

namespace zarvo {

// Where frames are shared.
enum class Destination { kSids, kInflux };

// Its name in the archive's delivery states: never to change.
constexpr std::string_view DestinationKey(Destination destination) {
  return destination == Destination::kSids ? "sids" : "influx";
}
// Its name for the user.
constexpr std::string_view DestinationName(Destination destination) {
  return destination == Destination::kSids ? "SiDS" : "InfluxDB";
}

// The destinations the settings turn on, in a fixed order.
std::vector<Destination> EnabledDestinations(const StationSettings& settings);
// Their archive keys, for Archive::QueueLiveReceptionsFor.
std::vector<std::string> EnabledDestinationKeys(const StationSettings& settings);

// Why the settings read from `path` cannot be used to share: the file's
// error, or "PATH: PROBLEM" for each of SharingProblems; none when they can
// (or enable no destination).
std::vector<std::string> SharingRefusals(const StationSettingsRead& read, const std::string& path);

}  // namespace zarvo
