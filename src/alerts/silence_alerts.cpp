/*
 * Turns a caller's "quiet since" time into one alert when the quiet outlasts the limit and one
 * when it ends. told_since_ is the only state: it holds the start of the quiet that was told. Poll
 * must therefore be called again and again with the current quiet_since to notice both edges.
 */
#include "alerts/silence_alerts.h"

namespace zarvo {
namespace {

// "45 min", "2 h 5 min"
std::string SpanText(std::chrono::seconds span) {
  // Whole minutes, rounded down: 125 min 40 s gives "2 h 5 min", 59 min 59 s gives "59 min".
  const long long minutes = std::chrono::floor<std::chrono::minutes>(span).count();
  if (minutes < 60) return std::to_string(minutes) + " min";
  return std::to_string(minutes / 60) + " h " + std::to_string(minutes % 60) + " min";
}

std::string TimeOfDay(UtcSeconds time) { return UtcStampText(time).substr(11); }

}  // namespace

SilenceAlerts::SilenceAlerts(std::chrono::seconds limit, std::string station, std::string quiet,
                             std::string back)
    : limit_(limit),
      station_(std::move(station)),
      quiet_(std::move(quiet)),
      back_(std::move(back)) {}

AlertEvent SilenceAlerts::Event(std::string text, UtcSeconds now, bool ended) const {
  return {.kind = AlertKind::kSilence,
          .text = std::move(text),
          .utc = now,
          .station = station_,
          .limit = std::nullopt,
          .pass = std::nullopt,
          .ended = ended};
}

std::optional<AlertEvent> SilenceAlerts::Poll(UtcSeconds now,
                                              std::optional<UtcSeconds> quiet_since) {
  // Strictly longer: a quiet of exactly the limit is not yet told.
  const bool silent = quiet_since && now - *quiet_since > limit_;
  if (silent && !told_since_) {
    told_since_ = quiet_since;
    return Event(quiet_ + " since " + TimeOfDay(*quiet_since) + " UTC (" +
                     SpanText(now - *quiet_since) + ")",
                 now, false);
  }
  // Ends the told quiet also when a newer quiet_since falls back under the limit. The span is
  // counted from the told start: quiet since 10:00 and back at 10:45 gives "after 45 min".
  if (!silent && told_since_) {
    const UtcSeconds since = *told_since_;
    told_since_.reset();
    return Event(back_ + " at " + TimeOfDay(now) + " UTC, after " + SpanText(now - since), now,
                 true);
  }
  return std::nullopt;
}

}  // namespace zarvo
