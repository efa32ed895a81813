/*
 * Gives names for limit states and keys, reads a channel's numeric limit by key, and tells whether
 * any channel has limits.
 */
#include "limits/health_limits.h"

#include <algorithm>

namespace zarvo {

std::string_view LimitStateName(LimitState state) {
  switch (state) {
    case LimitState::kNormal:
      return "normal";
    case LimitState::kYellow:
      return "yellow";
    case LimitState::kRed:
      return "red";
  }
  // Reached only for a value outside the enumerators; it gives an empty name.
  return {};
}

std::string_view LimitKeyName(LimitKey key) {
  switch (key) {
    case LimitKey::kNone:
      return "";
    case LimitKey::kRedLow:
      return "red_low";
    case LimitKey::kYellowLow:
      return "yellow_low";
    case LimitKey::kYellowHigh:
      return "yellow_high";
    case LimitKey::kRedHigh:
      return "red_high";
    case LimitKey::kRed:
      return "red";
    case LimitKey::kYellow:
      return "yellow";
  }
  return {};
}

// Gives the optional as stored, so a numeric key whose limit is unset also yields none.
std::optional<double> ChannelLimits::Limit(LimitKey key) const {
  switch (key) {
    case LimitKey::kRedLow:
      return red_low;
    case LimitKey::kYellowLow:
      return yellow_low;
    case LimitKey::kYellowHigh:
      return yellow_high;
    case LimitKey::kRedHigh:
      return red_high;
    // Covers kNone and the word keys kRed and kYellow, which have no number.
    default:
      return std::nullopt;
  }
}

bool HealthLimits::Any() const {
  return std::ranges::any_of(channels, [](const ChannelLimits& limits) { return limits.Any(); });
}

}  // namespace zarvo
