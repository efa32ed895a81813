#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "decoder/frame_table.h"
#include "limits/health_limits.h"
#include "limits/limit_check.h"

namespace zarvo {

// One channel in the list of channels out of limits.
struct LimitSummaryRow {
  int channel = 0;
  LimitState state = LimitState::kNormal;  // at the shown frame
  // At the shown frame: "red: below red_low 6.00", or "within limits".
  std::string shown;
  // Frames of the load out of limits: "12 of 120 (9 yellow, 3 red)", "4 of 120 (red)".
  std::string frames;

  bool operator==(const LimitSummaryRow&) const = default;
};

// The channels out of limits at the shown frame (whose record is `record`),
// then those out of limits only at other frames of the load, each in channel
// order. `checks` holds the checks of the frames held, in order, and
// `position` the shown frame's place among them, from 1.
std::vector<LimitSummaryRow> LimitSummary(const HealthLimits& limits,
                                          std::span<const FrameChecks> checks, int position,
                                          const FrameRecord& record,
                                          std::string_view decimal_separator = ".");

// A value box's state at the shown frame, and its tool tip ("" when normal).
struct ShownLimit {
  LimitState state = LimitState::kNormal;
  std::string tooltip;

  bool operator==(const ShownLimit&) const = default;
};

// The boxes' states at the frame at `position` (from 1) among `checks`,
// whose record is `record`; all normal at a position outside them.
std::array<ShownLimit, kChannelCount> ShownLimits(const HealthLimits& limits,
                                                  std::span<const FrameChecks> checks, int position,
                                                  const FrameRecord& record,
                                                  std::string_view decimal_separator = ".");

}  // namespace zarvo
