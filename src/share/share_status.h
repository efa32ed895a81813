#pragma once

#include <string>
#include <vector>

#include "archive/delivery_queue.h"
#include "share/destination.h"

namespace zarvo {

// How sharing with one destination stands.
struct DestinationStatus {
  Destination destination = Destination::kSids;
  DeliveryCounts counts;
  std::string note;  // the last problem; "" while all goes well
  bool paused = false;
};

// How sharing stands, for a status line and its tooltip.
struct ShareStatus {
  std::vector<DestinationStatus> destinations;

  // "shared: 1204 sent, 3 waiting, 0 refused", over all destinations.
  std::string Text() const;
  // A line per destination with its own counts, its last refusal
  // ("3 refused: 400 Missing request parameter") and its last problem.
  std::string Details() const;
};

// "3 receptions of 2017-05-07 08:00:00 to 2017-05-07 08:00:02 from a.kss, b.kss"
std::string BacklogText(const Backlog& backlog);

// Picks out the notes that are new since the last status: what a program
// that tells each change once should print.
class NewShareNotes {
 public:
  std::vector<std::string> Of(const ShareStatus& status);

 private:
  std::vector<std::string> last_;  // by destination, in the status's order
};

}  // namespace zarvo
