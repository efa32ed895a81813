#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "archive/archive.h"

namespace zarvo {

// A reception waiting to be passed on.
struct QueuedReception {
  ArchivedReception reception;  // its stamp_utc is always known
  // How many receptions of the same UTC second the archive holds with a
  // lower id: the same for the reception whenever it is asked.
  int order_in_second = 0;
};

struct DeliveryCounts {
  long long delivered = 0;
  long long waiting = 0;
  long long refused = 0;
  std::string last_refusal;  // the newest refused reception's answer
};

// Receptions with a UTC stamp that are not queued for a destination: what
// is sent only when the user asks.
struct Backlog {
  long long receptions = 0;
  std::vector<std::string> sources;  // in name order
  std::optional<UtcSeconds> first;   // the earliest and latest stamps
  std::optional<UtcSeconds> last;
};

// The archive as the queue of what is shared: each reception queued for a
// destination (a name such as "sids") is waiting, delivered, or refused
// with the destination's answer. A reception is queued when this station
// hears it live (Archive::QueueLiveReceptionsFor) or when the user asks for
// the backlog; one without a UTC stamp never is. Writes wait for another
// program's as an ArchiveBatch does.
class DeliveryQueue {
 public:
  explicit DeliveryQueue(Archive& archive) : archive_(archive) {}

  // Up to `limit` waiting receptions, in id order.
  ArchiveResult<std::vector<QueuedReception>> Waiting(std::string_view destination,
                                                      int limit) const;

  std::optional<FileError> MarkDelivered(std::string_view destination,
                                         std::span<const std::int64_t> reception_ids);
  std::optional<FileError> MarkRefused(std::string_view destination,
                                       std::span<const std::int64_t> reception_ids,
                                       std::string_view answer);

  // Reads every delivery state of the destination: for a start. A sender
  // that holds the destination's lock keeps its counts itself and asks only
  // how many wait (others may queue more), which reads the waiting alone.
  ArchiveResult<DeliveryCounts> Counts(std::string_view destination) const;
  ArchiveResult<long long> WaitingCount(std::string_view destination) const;

  // Queues the refused receptions again; how many.
  ArchiveResult<long long> RetryRefused(std::string_view destination);

  ArchiveResult<Backlog> BacklogOf(std::string_view destination) const;
  // Queues the backlog; how many receptions that queued.
  ArchiveResult<long long> QueueBacklog(std::string_view destination);

 private:
  std::optional<FileError> Mark(std::string_view destination,
                                std::span<const std::int64_t> reception_ids, int state,
                                std::optional<std::string_view> answer);

  Archive& archive_;
};

}  // namespace zarvo
