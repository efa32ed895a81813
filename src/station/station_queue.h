#pragma once

#include <string>
#include <vector>

#include "archive/archive.h"
#include "archive/delivery_queue.h"
#include "share/destination.h"
#include "share/station_settings.h"

namespace zarvo {

// What the archive holds that was never queued for one destination.
struct DestinationBacklog {
  Destination destination = Destination::kSids;
  Backlog backlog;
};

// The backlog of each destination the settings enable that has one: sent
// only when the user asks (frames of logs, other stations' logs, receptions
// from before a destination was enabled).
ArchiveResult<std::vector<DestinationBacklog>> BacklogsOf(Archive& archive,
                                                          const StationSettings& settings);
// "SiDS: 3 receptions of 2017-05-07 08:00:00 to … from a.kss"
std::string BacklogLine(const DestinationBacklog& backlog);

// Queues the backlog of every enabled destination; how many receptions.
ArchiveResult<long long> QueueBacklogs(Archive& archive, const StationSettings& settings);

// Queues again what every enabled destination refused; how many receptions.
ArchiveResult<long long> RetryRefused(Archive& archive, const StationSettings& settings);

}  // namespace zarvo
