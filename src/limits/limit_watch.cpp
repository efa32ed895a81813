/*
 * Follows a live session's limit states and reports each channel whose shown state changes. It
 * also formats the times and lines that tell of those changes. LimitWatch keeps the limits, a
 * LimitTracker built from them, and the last checks seen. Push compares the tracker's next checks
 * with those last checks. SetLimits rebuilds the tracker but carries over the states already told.
 */
#include "limits/limit_watch.h"

#include "decoder/payload.h"
#include "decoder/utc_time.h"
#include "limits/limit_texts.h"

namespace zarvo {

// limits_ is declared before tracker_, so it is built first and the tracker reads the stored
// limits rather than the moved-from argument.
LimitWatch::LimitWatch(HealthLimits limits) : limits_(std::move(limits)), tracker_(limits_) {}

void LimitWatch::Reset() {
  tracker_.Reset();
  last_ = {};
}

void LimitWatch::SetLimits(HealthLimits limits) {
  limits_ = std::move(limits);
  tracker_ = LimitTracker(limits_);
  FrameChecks told{};
  // Only channels that still have limits keep their told state; every other channel returns to
  // normal without a change being reported.
  for (const int channel : tracker_.LimitedChannels()) told[channel] = last_[channel];
  last_ = told;
  tracker_.TakeUp(last_);
}

std::vector<LimitChange> LimitWatch::Push(std::string_view payload_text) {
  std::vector<LimitChange> changes;
  const FrameChecks& checks = tracker_.PushPayload(payload_text);
  // Only limited channels are compared, since all others stay normal.
  for (const int channel : tracker_.LimitedChannels()) {
    const LimitCheck check = checks[channel];
    const LimitState from = last_[channel].state;
    last_[channel] = check;
    if (check.state == from) continue;
    const Channel& entry = kChannels[channel];
    // The value is worked out again from the payload byte, as LimitTracker builds its tables, so
    // the change carries the value the check judged.
    const double value =
        entry.payload_byte == 0
            ? 0.0
            : Convert(entry.conversion, PayloadByte(payload_text, entry.payload_byte - 1));
    changes.push_back({.channel = channel, .from = from, .check = check, .value = value});
  }
  return changes;
}

std::string StampTimeOfDay(std::string_view stamp) {
  if (!StampUtc(stamp)) return {};
  // After StampUtc accepts the stamp, characters 11 to 19 are HH:MM:SS.
  return std::string(stamp.substr(11, 8));
}

std::string UtcTimeOfDay(std::chrono::system_clock::time_point time) {
  // Flooring to whole seconds drops any fraction, and dropping the first 11 characters leaves only
  // the time of day.
  return UtcStampText(std::chrono::floor<std::chrono::seconds>(time)).substr(11);
}

std::string LimitChangeText(const HealthLimits& limits, const LimitChange& change,
                            std::string_view time_of_day, std::string_view decimal_separator) {
  return LimitStatusText(limits.channels[change.channel], change.channel, change.check,
                         change.value, time_of_day, decimal_separator);
}

}  // namespace zarvo
