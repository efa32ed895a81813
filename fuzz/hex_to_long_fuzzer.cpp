// HexToLong against the rule it implements, and DecodePayload, whose fast
// path reads plain digit pairs itself, against HexToLong pair by pair;
// IsHexPayload against the characters DecodePayload reads.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string_view>

#include "decoder/payload.h"

namespace {

void Fail(const char* what) {
  std::fprintf(stderr, "hex_to_long_fuzzer: %s\n", what);
  std::abort();
}

// Returns -1 for any byte that is not a hex digit.
int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::int32_t ReferenceHexToLong(std::string_view text) {
  const std::string_view start = text.substr(0, 2);
  // The prefix is stripped only at the very start, so " 0x1" reads the '0', stops at 'x' and gives
  // 0.
  if (start == "0x" || start == "0X" || start == "&h" || start == "&H") text.remove_prefix(2);
  std::uint64_t value = 0;
  for (const char c : text) {
    // Spaces, tabs and newlines are skipped anywhere; the first other non-digit ends the number.
    if (c == ' ' || c == '\t' || c == '\n') continue;
    if (DigitValue(c) < 0) break;
    value = value * 16 + static_cast<std::uint64_t>(DigitValue(c));
    // Checking after each digit keeps the 64-bit value from overflowing. Past the 32-bit maximum
    // the result is 0, not a wrapped value: "7FFFFFFF" gives 2147483647, "80000000" gives 0.
    if (value > std::numeric_limits<std::int32_t>::max()) return 0;
  }
  return static_cast<std::int32_t>(value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(bytes), size);
  if (zarvo::HexToLong(text) != ReferenceHexToLong(text)) Fail("HexToLong");

  const zarvo::RawBytes raw_bytes = zarvo::DecodePayload(text);
  for (std::size_t i = 0; i < raw_bytes.size(); ++i) {
    // Byte i comes from characters 2i and 2i+1; at an odd end the pair is one character, and past
    // the end it is empty.
    const std::string_view pair = 2 * i < text.size() ? text.substr(2 * i, 2) : std::string_view();
    if (raw_bytes[i] != static_cast<std::uint8_t>(zarvo::HexToLong(pair))) Fail("DecodePayload");
  }
  const std::string_view decoded = text.substr(0, 2 * raw_bytes.size());
  // Only the characters DecodePayload consumed decide whether the payload counts as hex.
  const bool hex = std::ranges::all_of(decoded, [](char c) { return DigitValue(c) >= 0; });
  if (zarvo::IsHexPayload(text) != hex) Fail("IsHexPayload");
  const std::size_t clock_size = zarvo::ObcTimeText(raw_bytes).size();
  if (clock_size < 19 || clock_size > 25) Fail("ObcTimeText");
  return 0;
}
