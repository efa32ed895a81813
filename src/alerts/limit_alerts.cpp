/*
 * Decides, channel by channel, which limit changes become alerts, and builds their events. Of asks
 * Allows first. Allows updates the channel's memory even when it holds a change back: when each
 * state was last left, the state last told, and the worst told since a fresh entry. Only an
 * allowed change reaches LimitAlertEvent, which formats the value and crossed limit from the
 * limits held now.
 */
#include "alerts/limit_alerts.h"

#include <algorithm>

#include "decoder/display_format.h"
#include "limits/limit_texts.h"

namespace zarvo {
namespace {

// Measured either way, so a stamp earlier than `then` also counts. Example: then 12:00, now 12:09,
// span 10 min gives 9 min apart, which is within.
bool Within(std::optional<UtcSeconds> then, UtcSeconds now, std::chrono::minutes span) {
  if (!then) return false;
  const auto apart = now > *then ? now - *then : *then - now;
  return apart < span;
}

}  // namespace

AlertEvent LimitAlertEvent(const HealthLimits& limits, const LimitChange& change,
                           UtcSeconds received, std::string text, std::string station) {
  const int channel = change.channel;
  return {.kind = AlertKind::kLimit,
          .text = std::move(text),
          .utc = received,
          .station = std::move(station),
          .limit = LimitAlertValues{.channel = channel,
                                    .state = change.check.state,
                                    .value = FormatChannelValue(channel, change.value),
                                    .limit = CrossedLimitText(limits.channels[channel], channel,
                                                              change.check.crossed, change.value)},
          .pass = std::nullopt};
}

bool LimitAlerts::Allows(const LimitChange& change, UtcSeconds received) {
  ChannelMemory& memory = channels_[change.channel];
  const LimitState to = change.check.state;
  // Marks the leaving before deciding, so a held-back change also starts the calm for a return to
  // `from`.
  memory.left_at[static_cast<int>(change.from)] = received;
  if (to == LimitState::kNormal) {
    if (memory.told == LimitState::kNormal) return false;
    memory.told = to;
    return true;
  }
  // Example: red left at 12:00 and entered again at 12:05 with red the worst told is held back.
  // Yellow entered again then is also held back. If only yellow was told, red entered again is
  // told.
  const bool again = Within(memory.left_at[static_cast<int>(to)], received, kAlertCalm);
  if (again && to <= memory.worst_told) return false;
  // A state entered afresh starts a new reckoning of what was told.
  memory.worst_told = again ? std::max(memory.worst_told, to) : to;
  memory.told = to;
  return true;
}

std::optional<AlertEvent> LimitAlerts::Of(const LimitChange& change, UtcSeconds received,
                                          std::string text) {
  if (!Allows(change, received)) return std::nullopt;
  return LimitAlertEvent(limits_, change, received, std::move(text), station_);
}

}  // namespace zarvo
