#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "archive/delivery_queue.h"
#include "share/connection_check.h"
#include "share/http_client.h"
#include "share/station_settings.h"

namespace zarvo {

// Where frames are shared.
enum class Destination { kSids, kInflux };

// All that sets a destination apart, one row of a table each: a new
// destination is a file with its request and its check, and a row.
struct DestinationKind {
  Destination destination;
  std::string_view key;   // its name in the archive's delivery states: never to change
  std::string_view name;  // its name for the user
  std::size_t batch;      // receptions one request carries at most
  bool (*enabled)(const StationSettings& settings);
  const std::string& (*address)(const StationSettings& settings);
  HttpRequest (*request)(std::span<const QueuedReception> batch, const StationSettings& settings,
                         const StationPosition& position);
  // "Test connection": whether it is there, sending no frame.
  ConnectionCheck (*check)(const StationSettings& settings, HttpClient& client);
};

// Every destination, in a fixed order.
std::span<const DestinationKind> DestinationKinds();
const DestinationKind& KindOf(Destination destination);

inline std::string_view DestinationKey(Destination destination) { return KindOf(destination).key; }
inline std::string_view DestinationName(Destination destination) {
  return KindOf(destination).name;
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
