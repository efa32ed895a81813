/*
 * Turns the sharing status into text: a one-line total over all destinations, a per-destination
 * breakdown, and a summary of a backlog. NewShareNotes remembers each destination's last note by
 * position, so a caller prints each new note once.
 */
#include "share/share_status.h"

namespace zarvo {
namespace {

std::string CountsText(long long sent, long long waiting, long long refused) {
  return std::to_string(sent) + " sent, " + std::to_string(waiting) + " waiting, " +
         std::to_string(refused) + " refused";
}

}  // namespace

std::string ShareStatus::Text() const {
  // Counts are summed across destinations, so a reception sent to both SiDS and InfluxDB counts
  // twice.
  long long sent = 0;
  long long waiting = 0;
  long long refused = 0;
  for (const DestinationStatus& status : destinations) {
    sent += status.counts.delivered;
    waiting += status.counts.waiting;
    refused += status.counts.refused;
  }
  return "shared: " + CountsText(sent, waiting, refused);
}

std::string ShareStatus::Details() const {
  std::string details;
  for (const DestinationStatus& status : destinations) {
    if (!details.empty()) details.push_back('\n');
    const DeliveryCounts& counts = status.counts;
    details.append(DestinationName(status.destination))
        .append(": ")
        .append(CountsText(counts.delivered, counts.waiting, counts.refused));
    if (status.paused) details.append(" (paused)");
    // The reason for the last refusal is shown only when something was refused.
    if (counts.refused > 0) {
      details.append("\n  ")
          .append(std::to_string(counts.refused))
          .append(" refused: ")
          .append(counts.last_refusal);
    }
    if (!status.note.empty()) details.append("\n  ").append(status.note);
  }
  return details;
}

std::string BacklogText(const Backlog& backlog) {
  std::string text = std::to_string(backlog.receptions) + " receptions";
  // The date range is written only when both ends are known.
  if (backlog.first && backlog.last) {
    text += " of " + UtcStampText(*backlog.first) + " to " + UtcStampText(*backlog.last);
  }
  text += " from ";
  // Sources are joined with ", " in the order they are given.
  for (std::size_t i = 0; i < backlog.sources.size(); ++i) {
    text += (i == 0 ? "" : ", ") + backlog.sources[i];
  }
  return text;
}

std::vector<std::string> NewShareNotes::Of(const ShareStatus& status) {
  std::vector<std::string> notes;
  // last_ is resized to the current number of destinations. Notes are matched by position, so a
  // change in order reports the notes again.
  last_.resize(status.destinations.size());
  for (std::size_t i = 0; i < status.destinations.size(); ++i) {
    const std::string& note = status.destinations[i].note;
    // An empty note is never returned but is still remembered, so a problem that comes back after
    // a good spell is reported again.
    if (note != last_[i] && !note.empty()) notes.push_back(note);
    last_[i] = note;
  }
  return notes;
}

}  // namespace zarvo
