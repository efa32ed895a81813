#pragma once

#include <array>
#include <optional>
#include <string>

#include "alerts/alert_event.h"
#include "limits/limit_watch.h"

namespace zarvo {

// Turns a live session's limit changes into alerts without a flood: one per
// channel and change of state, except that a channel that re-enters a state
// it left less than kAlertCalm before (by the frames' stamps) is not told
// again unless the state is worse than the worst told since it last entered
// a state afresh (yellow to red). A return within limits is told whenever
// yellow or red was the last told of the channel; after a re-entry held
// back, the operator's picture is still "within limits", so its end is not
// news.
class LimitAlerts {
 public:
  static constexpr std::chrono::minutes kAlertCalm{10};

  LimitAlerts(HealthLimits limits, std::string station)
      : limits_(std::move(limits)), station_(std::move(station)) {}

  // Limits read anew: the alerts told so far still hold back their repeats.
  void SetLimits(HealthLimits limits) { limits_ = std::move(limits); }

  // The alert for a change at a frame received at `received`, with the
  // status line's `text`; none when held back.
  std::optional<AlertEvent> Of(const LimitChange& change, UtcSeconds received, std::string text);

 private:
  struct ChannelMemory {
    LimitState told = LimitState::kNormal;
    std::array<std::optional<UtcSeconds>, 3> left_at{};  // by LimitState
    LimitState worst_told = LimitState::kNormal;
  };

  bool Allows(const LimitChange& change, UtcSeconds received);

  HealthLimits limits_;
  std::string station_;
  std::array<ChannelMemory, kChannelCount> channels_{};
};

// The event of a change as the check tells it: the value as the grid shows
// it and the limit as the check prints it.
AlertEvent LimitAlertEvent(const HealthLimits& limits, const LimitChange& change,
                           UtcSeconds received, std::string text, std::string station);

}  // namespace zarvo
