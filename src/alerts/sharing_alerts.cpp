/*
 * Compares each destination's status with what the previous call saw at the same index, and tells
 * of a fresh pause or a rise in refusals. seen_ grows with the list. New entries start unpaused
 * with nothing refused, so a destination that is already paused or has refusals when it first
 * appears is told.
 */
#include "alerts/sharing_alerts.h"

namespace zarvo {

std::vector<AlertEvent> SharingAlerts::Of(const ShareStatus& status, UtcSeconds now) {
  std::vector<AlertEvent> events;
  seen_.resize(status.destinations.size());
  for (std::size_t i = 0; i < status.destinations.size(); ++i) {
    const DestinationStatus& destination = status.destinations[i];
    const std::string name(DestinationName(destination.destination));
    Seen& seen = seen_[i];
    const auto tell = [&](std::string text) {
      events.push_back({.kind = AlertKind::kSharing,
                        .text = std::move(text),
                        .utc = now,
                        .station = station_,
                        .limit = std::nullopt,
                        .pass = std::nullopt});
    };
    if (destination.paused && !seen.paused) {
      tell("sharing with " + name + " paused" +
           (destination.note.empty() ? "" : ": " + destination.note));
    }
    // Example: 3 refused last time and 5 now tells "refused 2 frames". A count that fell tells
    // nothing.
    const long long refused = destination.counts.refused - seen.refused;
    if (refused > 0) {
      tell(name + " refused " + std::to_string(refused) + (refused == 1 ? " frame" : " frames") +
           (destination.counts.last_refusal.empty() ? "" : ": " + destination.counts.last_refusal));
    }
    // Stored after telling, so the next call compares with this one. An unpause here lets the next
    // pause be told again.
    seen = {.paused = destination.paused, .refused = destination.counts.refused};
  }
  return events;
}

}  // namespace zarvo
