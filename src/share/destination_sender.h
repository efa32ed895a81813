#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "archive/delivery_queue.h"
#include "share/destination.h"
#include "share/http_client.h"
#include "share/station_settings.h"

namespace zarvo {

// How a round of sending ended.
enum class RoundEnd {
  kNothingWaiting,  // all that waited is delivered or refused
  kRetryLater,      // the destination could not take it now (no answer, 408, 429, 5xx)
  kPaused,          // the settings need mending (401, 403, 404, 405, 413, a redirect), or
                    // the destination refused 20 frames in a row
  kStopped,         // asked to stop
  kArchiveFailed,   // the queue could not be read or written
};

struct RoundResult {
  RoundEnd end = RoundEnd::kNothingWaiting;
  long long delivered = 0;
  long long refused = 0;
  std::string last_refusal;  // the answer that refused the last of them
  // Why it ended, unless nothing was left: a sentence naming the destination.
  std::string note;
};

// Sends what waits for one destination, oldest reception first, as many
// receptions a request as the destination takes (DestinationKind::batch). The answer to each
// request is written to the archive before the next is sent, so a crash in
// between sends at most that one request again. An answer the archive cannot
// take yet (another program holds it) is kept, and nothing more is sent
// until it is written. Settings must have no SharingProblems.
class DestinationSender {
 public:
  // So many refusals without a delivery between them tell of a destination
  // that takes nothing, not of frames at fault: it pauses rather than refuse
  // the whole queue.
  static constexpr long long kRefusalsInARowToPause = 20;

  DestinationSender(Destination destination, StationSettings settings, Archive& archive,
                    HttpClient& client);

  RoundResult SendWaiting(const std::atomic<bool>& stop);

 private:
  // False when the round ends here; `result` tells how.
  bool Send(std::span<const QueuedReception> batch, const std::atomic<bool>& stop,
            RoundResult& result);
  bool Record(std::vector<std::int64_t> ids, const HttpAnswer& answer, RoundResult& result);

  // An answer received whose receptions' state is not written yet.
  struct Unrecorded {
    std::vector<std::int64_t> ids;
    HttpAnswer answer;
  };

  Destination destination_;
  StationSettings settings_;
  StationPosition position_;
  DeliveryQueue queue_;
  HttpClient& client_;
  std::size_t batch_limit_;
  std::optional<Unrecorded> unrecorded_;
  long long refused_in_a_row_ = 0;
};

}  // namespace zarvo
