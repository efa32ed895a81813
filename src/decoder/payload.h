#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "decoder/channel_table.h"

namespace zarvo {

// The 40 payload bytes of one telemetry frame; element i holds payload byte i + 1.
using RawBytes = std::array<std::uint8_t, kPayloadByteCount>;

// The integer value of a hexadecimal text: an optional "0x" or "&H" prefix
// (any case), blanks, tabs and line feeds ignored, digits read up to the first
// other character. No digit, or a value beyond 32 bits, gives 0.
std::int32_t HexToLong(std::string_view text);

// Reads the payload hex text two characters per byte, high digit first.
// Pairs beyond the end of the text read as 0; a last single character as one digit.
RawBytes DecodePayload(std::string_view payload_text);

// Element `index` (0 to 39) of DecodePayload's bytes, without reading the
// others: for a reader that needs only a few channels of every frame.
std::uint8_t PayloadByte(std::string_view payload_text, int index);

// Whether every character DecodePayload reads (the first 80) is a
// hexadecimal digit. A frame of another satellite is long enough to be taken
// for telemetry, but its payload is not hex text, so its values mean nothing.
bool IsHexPayload(std::string_view payload_text);

// A value 0 to 15 as the hex digit the satellite writes: upper case.
constexpr char UpperHexDigit(int nibble) { return "0123456789ABCDEF"[nibble & 15]; }

// Each byte as two upper-case hex digits, high first.
inline void AppendUpperHex(std::string_view bytes, std::string& out) {
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    out.push_back(UpperHexDigit(byte >> 4));
    out.push_back(UpperHexDigit(byte));
  }
}

// The on-board clock as "20yy/mm/dd hh:mm:ss" from payload bytes 2 to 7.
// Plain numbers, not BCD, with no range check: a year byte of 117 gives "20117".
std::string ObcTimeText(const RawBytes& raw_bytes);

// The same text without an allocation, for what writes a line per frame.
class ObcTime {
 public:
  explicit ObcTime(const RawBytes& raw_bytes);
  std::string_view Text() const { return {text_.data(), size_}; }

 private:
  // "20" and six numbers of up to three digits with their separators.
  std::array<char, 2 + 6 * 4> text_;
  std::size_t size_;
};

}  // namespace zarvo
