#pragma once

#include <algorithm>
#include <string_view>

namespace zarvo {

// Case folding of the ASCII letters only: texts are 8-bit bytes in no known
// encoding, so nothing beyond A-Z is touched.
constexpr char LowerAscii(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

constexpr bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) { return LowerAscii(x) == LowerAscii(y); });
}

}  // namespace zarvo
