/*
 * Turns the delivery queue's per-destination operations into station-wide ones over the
 * destinations the settings enable. Each entry point builds a DeliveryQueue on the given archive,
 * walks EnabledDestinations in order and keys each destination by DestinationKey. The first
 * archive error ends the walk and is returned in place of any partial result.
 */
#include "station/station_queue.h"

#include "share/share_status.h"

namespace zarvo {
namespace {

// The sum of `step` over the enabled destinations, or the first failure.
template <class Step>
ArchiveResult<long long> OverDestinations(const StationSettings& settings, Step step) {
  long long total = 0;
  for (const Destination destination : EnabledDestinations(settings)) {
    const ArchiveResult<long long> done = step(DestinationKey(destination));
    // Returning here skips the destinations after this one and drops the running total, but
    // whatever the steps before it did to the queue stays done.
    if (done.error) return done;
    total += done.value;
  }
  return {total, {}};
}

}  // namespace

ArchiveResult<std::vector<DestinationBacklog>> BacklogsOf(Archive& archive,
                                                          const StationSettings& settings) {
  const DeliveryQueue queue(archive);
  ArchiveResult<std::vector<DestinationBacklog>> result;
  for (const Destination destination : EnabledDestinations(settings)) {
    ArchiveResult<Backlog> backlog = queue.BacklogOf(DestinationKey(destination));
    if (backlog.error) return {{}, std::move(backlog.error)};
    // Destinations with nothing waiting are left out, so an empty vector means no enabled
    // destination has a backlog.
    if (backlog.value.receptions > 0) {
      result.value.push_back({destination, std::move(backlog.value)});
    }
  }
  return result;
}

std::string BacklogLine(const DestinationBacklog& backlog) {
  return std::string(DestinationName(backlog.destination)) + ": " + BacklogText(backlog.backlog);
}

ArchiveResult<long long> QueueBacklogs(Archive& archive, const StationSettings& settings) {
  DeliveryQueue queue(archive);
  return OverDestinations(settings,
                          [&queue](std::string_view key) { return queue.QueueBacklog(key); });
}

ArchiveResult<long long> RetryRefused(Archive& archive, const StationSettings& settings) {
  DeliveryQueue queue(archive);
  return OverDestinations(settings,
                          [&queue](std::string_view key) { return queue.RetryRefused(key); });
}

}  // namespace zarvo
