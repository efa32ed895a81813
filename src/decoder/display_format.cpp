#include "decoder/display_format.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace zarvo {
namespace {

constexpr int kSignificantDigits = 15;
// Enough digits for any double to read back as itself.
constexpr int kRoundTripDigits = 17;

// d.ddd…e±XX with `significant` digits, the same in every locale.
std::string Scientific(double magnitude, int significant) {
  char text[64];
  const auto written = std::to_chars(text, text + sizeof text, magnitude,
                                     std::chars_format::scientific, significant - 1);
  return std::string(text, written.ptr);
}

// Rounds |value| to `decimals` places from its 15-significant-digit decimal
// form, half away from zero; returns the digits of |value| * 10^decimals.
// The few values next to the largest double, whose 15-digit form lies beyond
// it, keep all their digits, so that what is written still reads back.
std::string ScaledDigits(double value, int decimals) {
  int significant = kSignificantDigits;
  std::string text = Scientific(std::fabs(value), significant);
  double read_back = 0;
  if (std::from_chars(text.data(), text.data() + text.size(), read_back).ec ==
      std::errc::result_out_of_range) {
    significant = kRoundTripDigits;
    text = Scientific(std::fabs(value), significant);
  }
  std::string digits;
  digits.reserve(significant);
  digits += text[0];
  digits.append(text, 2, significant - 1);
  const int exponent = std::atoi(text.c_str() + significant + 2);

  const int keep = exponent + 1 + decimals;  // digits at or above 10^-decimals
  if (keep < 0) return "0";
  if (keep >= significant) return digits + std::string(keep - significant, '0');

  const bool round_up = digits[keep] >= '5';
  std::string scaled = digits.substr(0, keep);
  if (round_up) {
    int i = static_cast<int>(scaled.size()) - 1;
    for (; i >= 0 && scaled[i] == '9'; --i) scaled[i] = '0';
    if (i >= 0) {
      ++scaled[i];
    } else {
      scaled.insert(scaled.begin(), '1');
    }
  }
  const auto first_nonzero = scaled.find_first_not_of('0');
  return first_nonzero == std::string::npos ? "0" : scaled.substr(first_nonzero);
}

std::string FixedPoint(double value, int decimals, std::string_view decimal_separator) {
  if (!std::isfinite(value)) return std::isnan(value) ? "NaN" : (value < 0 ? "-Inf" : "Inf");
  std::string digits = ScaledDigits(value, decimals);
  const bool negative = value < 0 && digits != "0";
  if (static_cast<int>(digits.size()) <= decimals) {
    digits.insert(0, decimals + 1 - digits.size(), '0');
  }
  std::string text = negative ? "-" : "";
  text.append(digits, 0, digits.size() - decimals);
  if (decimals > 0) {
    text += decimal_separator;
    text.append(digits, digits.size() - decimals, decimals);
  }
  return text;
}

}  // namespace

std::string FormatDegrees(double degrees, std::string_view decimal_separator) {
  return FixedPoint(degrees, 1, decimal_separator);
}

std::string FormatValue(DisplayKind kind, double value, std::string_view decimal_separator) {
  switch (kind) {
    case DisplayKind::kTwoDecimals:
      return FixedPoint(value, 2, decimal_separator);
    case DisplayKind::kWholeNumber:
      return FixedPoint(value, 0, decimal_separator);
    case DisplayKind::kAntennaWord:
      return value == 255 ? "OPEN" : "ERR";
    case DisplayKind::kTransmitterWord:
      return value == 255 ? "COM A" : "COM B";
    case DisplayKind::kWakeWord:
      return value == 0 ? "WAKE" : "SLEEP";
  }
  return {};
}

}  // namespace zarvo
