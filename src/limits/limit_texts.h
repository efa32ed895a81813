#pragma once

#include <string>
#include <string_view>

#include "limits/health_limits.h"
#include "limits/limit_check.h"

namespace zarvo {

// The texts that tell of a channel out of limits. `value` is the channel's
// value at that frame, as FrameRecord::Value holds it; numbers are written as
// the grid writes them, with `decimal_separator`.

// A limit as the grid writes the channel's values ("6.00"), or in full where
// that would round it ("6.005"), so a text never shows a limit the file does not set.
std::string LimitNumberText(int channel, double limit, std::string_view decimal_separator = ".");

// The limit crossed as the check prints it: "red_low 6.00", "yellow_high 8.20",
// "red ERR" (for a word channel, the word shown); "" for none.
std::string CrossedLimitText(const ChannelLimits& limits, int channel, LimitKey crossed,
                             double value, std::string_view decimal_separator = ".");

// For a value box's tooltip: "below red_low 6.00", "above yellow_high 8.20",
// "red: ERR"; "" for none.
std::string LimitTooltipText(const ChannelLimits& limits, int channel, LimitKey crossed,
                             double value, std::string_view decimal_separator = ".");

// For the status line when a channel's state changes during reception, at
// `utc_time` (the caller's clock, as text, e.g. "06:12:04"):
//   "Batt Voltage red: 5.92 V below 6.00 at 06:12:04 UTC"
//   "Antenna deploy red: ERR at 06:12:04 UTC"
//   "Batt Voltage back within limits: 6.10 V at 06:12:04 UTC"
std::string LimitStatusText(const ChannelLimits& limits, int channel, LimitCheck check,
                            double value, std::string_view utc_time,
                            std::string_view decimal_separator = ".");

}  // namespace zarvo
