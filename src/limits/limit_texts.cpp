/*
 * Writes the texts that tell of a channel out of limits: the limit as a number, the limit crossed,
 * a box's tooltip, and the status line at a change. The number texts use the grid's formatting,
 * except where that would change the limit. The status line adds the value with its unit and the
 * caller's UTC time.
 */
#include "limits/limit_texts.h"

#include <charconv>

#include "decoder/display_format.h"

namespace zarvo {
namespace {

bool IsLow(LimitKey key) { return key == LimitKey::kRedLow || key == LimitKey::kYellowLow; }

// "5.92 V", or "5.92" for a channel without a unit.
std::string ValueWithUnit(int channel, double value, std::string_view decimal_separator) {
  std::string text = FormatChannelValue(channel, value, decimal_separator);
  if (!kChannels[channel].unit.empty()) text.append(" ").append(kChannels[channel].unit);
  return text;
}

}  // namespace

std::string LimitNumberText(int channel, double limit, std::string_view decimal_separator) {
  // Formatted with the default separator, so that from_chars can read the text back before
  // `decimal_separator` is put in.
  std::string shown = FormatChannelValue(channel, limit);
  double shown_value = 0;
  std::from_chars(shown.data(), shown.data() + shown.size(), shown_value);
  // If the grid's precision rounds the limit, e.g. 6.005 written as "6.00", the text is replaced
  // by the shortest form that reads back exactly, "6.005".
  if (shown_value != limit) {
    char full[32];
    shown.assign(full, std::to_chars(full, full + sizeof full, limit).ptr);
  }
  // Only the first '.' is replaced, which is the only one a single number has.
  if (const std::size_t point = shown.find('.'); point != std::string::npos) {
    shown.replace(point, 1, decimal_separator);
  }
  return shown;
}

std::string CrossedLimitText(const ChannelLimits& limits, int channel, LimitKey crossed,
                             double value, std::string_view decimal_separator) {
  if (crossed == LimitKey::kNone) return {};
  std::string text(LimitKeyName(crossed));
  text += ' ';
  if (const std::optional<double> limit = limits.Limit(crossed)) {
    text += LimitNumberText(channel, *limit, decimal_separator);
  } else {
    // For a word key there is no number, so the channel's shown word stands in its place, e.g.
    // "red ERR".
    text += FormatChannelValue(channel, value);
  }
  return text;
}

std::string LimitTooltipText(const ChannelLimits& limits, int channel, LimitKey crossed,
                             double value, std::string_view decimal_separator) {
  if (crossed == LimitKey::kNone) return {};
  // Word keys give "red: ERR" with no below or above, since a word has no side.
  if (!limits.Limit(crossed)) {
    return std::string(LimitKeyName(crossed)) + ": " + FormatChannelValue(channel, value);
  }
  return (IsLow(crossed) ? "below " : "above ") +
         CrossedLimitText(limits, channel, crossed, value, decimal_separator);
}

std::string LimitStatusText(const ChannelLimits& limits, int channel, LimitCheck check,
                            double value, std::string_view utc_time,
                            std::string_view decimal_separator) {
  std::string text(kChannels[channel].name);
  if (check.state == LimitState::kNormal) {
    text += " back within limits: " + ValueWithUnit(channel, value, decimal_separator);
  } else {
    text.append(" ").append(LimitStateName(check.state)).append(": ");
    if (const std::optional<double> limit = limits.Limit(check.crossed)) {
      text += ValueWithUnit(channel, value, decimal_separator);
      text += IsLow(check.crossed) ? " below " : " above ";
      text += LimitNumberText(channel, *limit, decimal_separator);
    } else {
      text += FormatChannelValue(channel, value);
    }
  }
  return text.append(" at ").append(utc_time).append(" UTC");
}

}  // namespace zarvo
