#include "decoder/display_format.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace zarvo {
namespace {

constexpr int kSignificantDigits = 15;

// Rounds |value| to `decimals` places from its 15-significant-digit decimal
// form, half away from zero; returns the digits of |value| * 10^decimals.
std::string ScaledDigits(double value, int decimals) {
  // d.dddddddddddddde±XX, the same in every locale.
  char text[64];
  const auto written = std::to_chars(text, text + sizeof text - 1, std::fabs(value),
                                     std::chars_format::scientific, kSignificantDigits - 1);
  *written.ptr = '\0';
  std::string digits;
  digits.reserve(kSignificantDigits);
  digits += text[0];
  digits.append(text + 2, kSignificantDigits - 1);
  const int exponent = std::atoi(text + kSignificantDigits + 2);

  const int keep = exponent + 1 + decimals;  // digits at or above 10^-decimals
  if (keep < 0) return "0";
  if (keep >= kSignificantDigits) return digits + std::string(keep - kSignificantDigits, '0');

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
