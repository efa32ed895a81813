#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "limits/health_limits.h"
#include "limits/limit_check.h"

namespace zarvo {

// A channel whose state, after persistence, differs from the frame before.
struct LimitChange {
  int channel = 0;
  LimitState from = LimitState::kNormal;
  LimitCheck check;  // the new state and the limit crossed
  double value = 0;  // the channel's value at the frame, as FrameRecord::Value holds it

  bool operator==(const LimitChange&) const = default;
};

// Follows the states of a live session frame by frame, for the front ends
// that tell of each change as it happens.
//
//   LimitWatch watch(limits);              // at the start of each load
//   for (const LimitChange& change : watch.Push(frame.payload_text)) ...
class LimitWatch {
 public:
  explicit LimitWatch(HealthLimits limits);

  // Forgets the frames seen, for a new load: every channel is normal again.
  void Reset();
  // Limits read anew during the session: the states told so far stand, and
  // the next frames tell only where they differ under the new limits. A
  // channel that has no limit any more is normal, untold.
  void SetLimits(HealthLimits limits);
  // The changes at the next frame, in channel order; empty for most frames.
  std::vector<LimitChange> Push(std::string_view payload_text);

  const HealthLimits& Limits() const { return limits_; }

 private:
  HealthLimits limits_;
  LimitTracker tracker_;
  FrameChecks last_{};
};

// "06:12:04" from a stamp that begins "YYYY-MM-DD HH:MM:SS"; "" for any other.
std::string StampTimeOfDay(std::string_view stamp);
// "06:12:04" of a moment, in UTC.
std::string UtcTimeOfDay(std::chrono::system_clock::time_point time);

// The line that tells of a change (LimitStatusText), at `time_of_day`.
std::string LimitChangeText(const HealthLimits& limits, const LimitChange& change,
                            std::string_view time_of_day, std::string_view decimal_separator = ".");

// Whether a change is one the user must see: a channel that turned yellow or
// red, or from yellow to red. A return towards normal is only news.
constexpr bool IsWorse(const LimitChange& change) { return change.check.state > change.from; }

}  // namespace zarvo
