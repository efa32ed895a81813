/*
 * Pins the text FormatValue gives for each display kind. Two decimals are rounded half away from
 * zero from the value's 15-significant-digit form, and whole numbers are rounded the same way. The
 * antenna, transmitter and wake kinds give words, and a decimal separator can be chosen. Next to
 * the largest double the 15-digit form is not used, since it would read back as infinity.
 */
#include "decoder/display_format.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace zarvo {
namespace {

TEST(FormatValue, TwoDecimalsRoundTheFifteenDigitFormHalfAwayFromZero) {
  struct Case {
    double value;
    std::string want;
  };
  // The battery voltages of bytes 17, 187 and 221 lie just below a half as
  // doubles (0.73499.., 8.08499.., 9.55499..): the decimal form decides.
  const Case cases[] = {
      {17 / 255.0 * 5.25 * 2.1, "0.74"},
      {187 / 255.0 * 5.25 * 2.1, "8.09"},
      {221 / 255.0 * 5.25 * 2.1, "9.56"},
      {0, "0.00"},
      {0.004, "0.00"},
      {0.005, "0.01"},
      {-0.004, "0.00"},
      {-0.005, "-0.01"},
      {9.995, "10.00"},
      {-822.2222, "-822.22"},
      {99999.999, "100000.00"},
      {1e20, "100000000000000000000.00"},
      {1.5e-10, "0.00"},
  };
  // -0.004 gives 0.00 with no minus sign, while -0.005 goes away from zero to -0.01. 9.995 carries
  // into a new digit and gives 10.00.
  for (const Case& c : cases) {
    EXPECT_EQ(FormatValue(DisplayKind::kTwoDecimals, c.value), c.want) << c.value;
  }
}

// Past 1.797693134862315e308 the 15-digit form would read back as infinity.
TEST(FormatValue, ValuesNextToTheLargestDoubleReadBackAsThemselves) {
  constexpr double kLargest = std::numeric_limits<double>::max();
  // Eighteen digits and 291 zeros make a 309-digit integer, as a value near 1.8e308 needs.
  const std::string digits = "179769313486231570" + std::string(291, '0');
  EXPECT_EQ(FormatValue(DisplayKind::kWholeNumber, kLargest), digits);
  EXPECT_EQ(FormatValue(DisplayKind::kTwoDecimals, -kLargest), "-" + digits + ".00");
  // Just below, the 15-digit rounding stays.
  EXPECT_EQ(FormatValue(DisplayKind::kWholeNumber, 1.79769313486231e308),
            "179769313486231" + std::string(294, '0'));
}

TEST(FormatValue, UsesTheGivenDecimalSeparator) {
  // Only the point is swapped; a whole number has none to swap.
  EXPECT_EQ(FormatValue(DisplayKind::kTwoDecimals, 11.025, ","), "11,03");
  EXPECT_EQ(FormatValue(DisplayKind::kWholeNumber, 7, ","), "7");
}

TEST(FormatValue, WholeNumbersAndWords) {
  EXPECT_EQ(FormatValue(DisplayKind::kWholeNumber, 0), "0");
  EXPECT_EQ(FormatValue(DisplayKind::kWholeNumber, 255), "255");
  // 2.5 gives 3, so whole numbers too round half away from zero.
  EXPECT_EQ(FormatValue(DisplayKind::kWholeNumber, 2.5), "3");
  EXPECT_EQ(FormatValue(DisplayKind::kAntennaWord, 255), "OPEN");
  EXPECT_EQ(FormatValue(DisplayKind::kTransmitterWord, 254), "COM B");
  EXPECT_EQ(FormatValue(DisplayKind::kWakeWord, 0), "WAKE");
}

}  // namespace
}  // namespace zarvo
