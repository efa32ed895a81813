/*
 * Decodes hex payload text into bytes and formats a timestamp from them. Each character goes
 * through one 256-entry digit table. A pair of valid digits gives its byte directly; any other
 * pair, and a lone last character, go through the more forgiving HexToLong. ObcTime formats bytes
 * of a decoded array.
 */
#include "decoder/payload.h"

#include <algorithm>
#include <charconv>
#include <limits>

namespace zarvo {
namespace {

// Every entry is -1 except the hex digits, so one signed lookup both checks a character and gives
// its value.
constexpr std::array<std::int8_t, 256> MakeHexDigitTable() {
  std::array<std::int8_t, 256> table{};
  for (auto& digit : table) digit = -1;
  for (int c = '0'; c <= '9'; ++c) table[c] = static_cast<std::int8_t>(c - '0');
  for (int c = 'A'; c <= 'F'; ++c) table[c] = static_cast<std::int8_t>(c - 'A' + 10);
  for (int c = 'a'; c <= 'f'; ++c) table[c] = static_cast<std::int8_t>(c - 'a' + 10);
  return table;
}
constexpr auto kHexDigit = MakeHexDigitTable();

int HexDigit(char c) { return kHexDigit[static_cast<unsigned char>(c)]; }

bool IsHexPrefix(std::string_view text) {
  if (text.size() < 2) return false;
  const char first = text[0];
  const char second = text[1];
  return (first == '0' && (second == 'x' || second == 'X')) ||
         (first == '&' && (second == 'h' || second == 'H'));
}

}  // namespace

// Digits are read up to the first other character, so "&H1F" gives 31 and "12g" gives 18;
// whitespace inside is skipped, and anything above the int32 maximum gives 0.
std::int32_t HexToLong(std::string_view text) {
  if (IsHexPrefix(text)) text.remove_prefix(2);
  std::int64_t value = 0;
  for (const char c : text) {
    if (c == ' ' || c == '\t' || c == '\n') continue;
    const int digit = HexDigit(c);
    if (digit < 0) break;
    value = value * 16 + digit;
    if (value > std::numeric_limits<std::int32_t>::max()) return 0;
  }
  return static_cast<std::int32_t>(value);
}

namespace {

// The byte of two characters of the payload text.
std::uint8_t PairByte(const char* pair) {
  const int high = HexDigit(pair[0]);
  const int low = HexDigit(pair[1]);
  // The OR is negative if either lookup gave -1. The fallback then turns " A" into 10 and "1G"
  // into 1.
  return (high | low) >= 0 ? static_cast<std::uint8_t>(high * 16 + low)
                           : static_cast<std::uint8_t>(HexToLong(std::string_view(pair, 2)));
}

// The byte of the last character of a text of odd length.
std::uint8_t LastDigitByte(const char* digit) {
  return static_cast<std::uint8_t>(HexToLong(std::string_view(digit, 1)));
}

}  // namespace

// Bytes beyond the text stay 0. "ABC" gives 0xAB, then 0x0C from the odd last digit.
RawBytes DecodePayload(std::string_view payload_text) {
  RawBytes raw_bytes{};
  const std::size_t full_pairs = std::min<std::size_t>(payload_text.size() / 2, kPayloadByteCount);
  for (std::size_t i = 0; i < full_pairs; ++i) raw_bytes[i] = PairByte(&payload_text[2 * i]);
  if (full_pairs < kPayloadByteCount && payload_text.size() % 2 == 1) {
    raw_bytes[full_pairs] = LastDigitByte(&payload_text[2 * full_pairs]);
  }
  return raw_bytes;
}

std::uint8_t PayloadByte(std::string_view payload_text, int index) {
  const std::size_t at = 2 * static_cast<std::size_t>(index);
  // Index 1 of "ABC" is the lone "C", giving 0x0C; an index past the text gives 0.
  if (at + 1 < payload_text.size()) return PairByte(&payload_text[at]);
  if (at < payload_text.size()) return LastDigitByte(&payload_text[at]);
  return 0;
}

// Only the part DecodePayload reads is checked, and empty text passes.
bool IsHexPayload(std::string_view payload_text) {
  return std::ranges::all_of(payload_text.substr(0, 2 * kPayloadByteCount),
                             [](char c) { return HexDigit(c) >= 0; });
}

std::string ObcTimeText(const RawBytes& raw_bytes) {
  return std::string(ObcTime(raw_bytes).Text());
}

ObcTime::ObcTime(const RawBytes& raw_bytes) {
  // Payload bytes 2..7 hold seconds, minutes, hours, day, month, year.
  const auto byte = [&](int payload_byte) { return raw_bytes[payload_byte - 1]; };
  char* next = text_.data();
  *next++ = '2';
  *next++ = '0';
  const auto put = [&](int value, char separator) {
    if (value < 10) *next++ = '0';
    next = std::to_chars(next, next + 3, value).ptr;
    if (separator != '\0') *next++ = separator;
  };
  // Bytes 24, 3, 9, 14, 5, 7 at payload positions 7 down to 2 give "2024/03/09 14:05:07".
  put(byte(7), '/');
  put(byte(6), '/');
  put(byte(5), ' ');
  put(byte(4), ':');
  put(byte(3), ':');
  put(byte(2), '\0');
  size_ = static_cast<std::size_t>(next - text_.data());
}

}  // namespace zarvo
