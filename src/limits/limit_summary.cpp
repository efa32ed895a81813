/*
 * Builds the texts of the list of channels out of limits and the per-box states at the shown
 * frame. Both read `checks`, one FrameChecks per held frame, with `position` counting from 1.
 * LimitSummary first counts each channel's yellow and red frames across the whole load. It then
 * lists channels out of limits at the shown frame, followed by those out only at other frames,
 * each pass in channel order. ShownLimits gives each box's state and tooltip at the shown frame
 * alone.
 */
#include "limits/limit_summary.h"

#include <array>

#include "limits/limit_texts.h"

namespace zarvo {

std::vector<LimitSummaryRow> LimitSummary(const HealthLimits& limits,
                                          std::span<const FrameChecks> checks, int position,
                                          const FrameRecord& record,
                                          std::string_view decimal_separator) {
  std::array<long long, kChannelCount> yellow{};
  std::array<long long, kChannelCount> red{};
  for (const FrameChecks& frame : checks) {
    for (int channel = 0; channel < kChannelCount; ++channel) {
      if (frame[channel].state == LimitState::kYellow) ++yellow[channel];
      if (frame[channel].state == LimitState::kRed) ++red[channel];
    }
  }
  // A position of 0 or one past the held frames makes every channel count as normal at the shown
  // frame.
  const bool shown_in_load = position >= 1 && position <= static_cast<int>(checks.size());
  const auto shown_check = [&](int channel) {
    return shown_in_load ? checks[position - 1][channel] : LimitCheck{};
  };
  const auto row_of = [&](int channel) {
    const LimitCheck check = shown_check(channel);
    LimitSummaryRow row{.channel = channel, .state = check.state, .shown = {}, .frames = {}};
    if (check.state == LimitState::kNormal) {
      row.shown = "within limits";
    } else {
      const ChannelLimits& channel_limits = limits.channels[channel];
      row.shown = LimitTooltipText(channel_limits, channel, check.crossed, record.Value[channel],
                                   decimal_separator);
      // A word's text ("red: ERR") names the state already.
      if (channel_limits.Limit(check.crossed)) {
        // Number keys get the state in front, giving e.g. "red: below red_low 6.00".
        row.shown = std::string(LimitStateName(check.state)) + ": " + row.shown;
      }
    }
    row.frames =
        std::to_string(yellow[channel] + red[channel]) + " of " + std::to_string(checks.size());
    if (red[channel] > 0 && yellow[channel] > 0) {
      row.frames += " (" + std::to_string(yellow[channel]) + " yellow, " +
                    std::to_string(red[channel]) + " red)";
    } else if (red[channel] + yellow[channel] > 0) {
      row.frames += red[channel] > 0 ? " (red)" : " (yellow)";
    }
    return row;
  };
  std::vector<LimitSummaryRow> rows;
  for (int channel = 0; channel < kChannelCount; ++channel) {
    if (shown_check(channel).state != LimitState::kNormal) rows.push_back(row_of(channel));
  }
  // The second pass takes only channels normal at the shown frame, so no channel is listed twice.
  for (int channel = 0; channel < kChannelCount; ++channel) {
    if (shown_check(channel).state == LimitState::kNormal && yellow[channel] + red[channel] > 0) {
      rows.push_back(row_of(channel));
    }
  }
  return rows;
}

std::array<ShownLimit, kChannelCount> ShownLimits(const HealthLimits& limits,
                                                  std::span<const FrameChecks> checks, int position,
                                                  const FrameRecord& record,
                                                  std::string_view decimal_separator) {
  std::array<ShownLimit, kChannelCount> shown{};
  if (position < 1 || position > static_cast<int>(checks.size())) return shown;
  const FrameChecks& frame = checks[position - 1];
  for (int channel = 0; channel < kChannelCount; ++channel) {
    const LimitCheck check = frame[channel];
    // Normal boxes keep the default state and an empty tooltip.
    if (check.state == LimitState::kNormal) continue;
    shown[channel] = {.state = check.state,
                      .tooltip = LimitTooltipText(limits.channels[channel], channel, check.crossed,
                                                  record.Value[channel], decimal_separator)};
  }
  return shown;
}

}  // namespace zarvo
