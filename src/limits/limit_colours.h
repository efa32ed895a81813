#pragma once

#include <cstdint>
#include <optional>

#include "limits/health_limits.h"

namespace zarvo {

struct Rgb {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
};

// A value box out of limits: black text on amber or red, both well above
// the 4.5:1 contrast that legible text needs. Amber, not yellow: the grid
// already marks the chosen channel with pale yellow.
inline constexpr Rgb kLimitText{0, 0, 0};
inline constexpr Rgb kYellowLimitBackground{255, 170, 0};
inline constexpr Rgb kRedLimitBackground{255, 59, 48};

// The thin lines at a plotted channel's limits, darker than the backgrounds
// so that they show on the chart's white.
inline constexpr Rgb kYellowLimitLine{200, 130, 0};
inline constexpr Rgb kRedLimitLine{200, 30, 30};

// The background of a box in `state`; none for a channel within limits.
constexpr std::optional<Rgb> LimitBackground(LimitState state) {
  switch (state) {
    case LimitState::kYellow:
      return kYellowLimitBackground;
    case LimitState::kRed:
      return kRedLimitBackground;
    case LimitState::kNormal:
      return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace zarvo
