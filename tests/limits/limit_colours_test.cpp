/*
 * Checks that the backgrounds LimitBackground gives for the yellow and red states keep a WCAG AA
 * contrast of at least 4.5:1 with kLimitText, and that the normal state has no background.
 * Luminance and ContrastRatio follow the WCAG 2 formulas, and the test first checks them on black
 * against white.
 */
#include "limits/limit_colours.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zarvo {
namespace {

// Relative luminance as WCAG 2 defines it, from sRGB.
double Luminance(Rgb colour) {
  const auto linear = [](std::uint8_t channel) {
    const double c = channel / 255.0;
    // This is the piecewise sRGB transfer curve: a linear part at or below 0.03928, then a power
    // curve with exponent 2.4.
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * linear(colour.red) + 0.7152 * linear(colour.green) + 0.0722 * linear(colour.blue);
}

double ContrastRatio(Rgb a, Rgb b) {
  const double lighter = std::max(Luminance(a), Luminance(b));
  const double darker = std::min(Luminance(a), Luminance(b));
  // The 0.05 added to both sides keeps the ratio finite for black; black on white gives 1.05 /
  // 0.05 = 21.
  return (lighter + 0.05) / (darker + 0.05);
}

TEST(LimitColours, TextOnEachBackgroundPassesWcagAa) {
  EXPECT_NEAR(ContrastRatio({0, 0, 0}, {255, 255, 255}), 21.0, 1e-9);
  for (const LimitState state : {LimitState::kYellow, LimitState::kRed}) {
    const std::optional<Rgb> background = LimitBackground(state);
    ASSERT_TRUE(background.has_value()) << LimitStateName(state);
    EXPECT_GE(ContrastRatio(kLimitText, *background), 4.5) << LimitStateName(state);
  }
  EXPECT_FALSE(LimitBackground(LimitState::kNormal).has_value());
}

}  // namespace
}  // namespace zarvo
