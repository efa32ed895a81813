/*
 * Reads the payload bytes of a telemetry frame for the archive. It checks that a payload text is
 * long enough and hex, and derives a sortable key and a UTC time from the on-board clock bytes. It
 * also splits a frame's text into the wrapping around its hex digits. WrappingOf and
 * RebuildFrameText are counterparts: when `rebuilds` is true, passing the wrapping's head and tail
 * with the same bytes to RebuildFrameText gives the frame text back.
 */
#include "archive/received_frame.h"

#include "decoder/kiss_reader.h"

namespace zarvo {
namespace {

constexpr std::size_t kPayloadDigits = 2 * kPayloadByteCount;

// Payload bytes 2 to 7 hold second, minute, hour, day, month, year.
struct ObcClock {
  int year, month, day, hour, minute, second;
};

ObcClock ClockOf(const RawBytes& raw_bytes) {
  // Indexes 1 to 6 are payload bytes 2 to 7, taken in reverse so that year comes first.
  return {raw_bytes[6], raw_bytes[5], raw_bytes[4], raw_bytes[3], raw_bytes[2], raw_bytes[1]};
}

}  // namespace

bool IsArchivable(std::string_view payload_text) {
  return payload_text.size() >= kPayloadDigits && IsHexPayload(payload_text);
}

std::int64_t FrameKey(const RawBytes& raw_bytes) {
  const ObcClock clock = ClockOf(raw_bytes);
  std::uint64_t key = 0;
  for (const int part :
       {clock.year, clock.month, clock.day, clock.hour, clock.minute, clock.second}) {
    // Each clock byte takes 8 bits, year in the highest, so after the shift below the key holds 48
    // bits of clock over 16 bits of hash.
    key = key << 8 | static_cast<std::uint64_t>(part);
  }
  // FNV-1a, folded to 16 bits.
  std::uint32_t hash = 2166136261u;
  for (const std::uint8_t byte : raw_bytes) hash = (hash ^ byte) * 16777619u;
  // Folding XORs the hash's upper and lower halves into the 16 bits beneath the clock.
  return static_cast<std::int64_t>(key << 16 | ((hash >> 16) ^ (hash & 0xFFFF)));
}

std::optional<UtcSeconds> ObcUtc(const RawBytes& raw_bytes) {
  const ObcClock clock = ClockOf(raw_bytes);
  // Month and day are left to year_month_day::ok, which also rejects month 0, day 0 and days past
  // a month's end, such as 29 February outside leap years.
  if (clock.year > 99 || clock.hour > 23 || clock.minute > 59 || clock.second > 59) {
    return std::nullopt;
  }
  const std::chrono::year_month_day date{std::chrono::year{2000 + clock.year},
                                         std::chrono::month{static_cast<unsigned>(clock.month)},
                                         std::chrono::day{static_cast<unsigned>(clock.day)}};
  if (!date.ok()) return std::nullopt;
  return UtcSeconds{std::chrono::sys_days{date}} + std::chrono::hours{clock.hour} +
         std::chrono::minutes{clock.minute} + std::chrono::seconds{clock.second};
}

FrameWrapping WrappingOf(std::string_view frame_text, const RawBytes& raw_bytes) {
  const std::string_view payload_text = PayloadOf(frame_text);
  // The head is everything before the payload text, and the tail is what follows its first 80
  // digits. `rebuilds` starts true and is cleared by the first digit pair that differs.
  FrameWrapping wrapping{frame_text.substr(0, frame_text.size() - payload_text.size()),
                         payload_text.substr(kPayloadDigits), true};
  for (std::size_t i = 0; i < kPayloadByteCount && wrapping.rebuilds; ++i) {
    // A lower-case digit in the received text fails this test, so such a frame cannot be rebuilt
    // from its wrapping.
    wrapping.rebuilds = payload_text[2 * i] == UpperHexDigit(raw_bytes[i] >> 4) &&
                        payload_text[2 * i + 1] == UpperHexDigit(raw_bytes[i]);
  }
  return wrapping;
}

std::string RebuildFrameText(std::string_view head, const RawBytes& raw_bytes,
                             std::string_view tail) {
  std::string text;
  text.reserve(head.size() + kPayloadDigits + tail.size());
  text.append(head);
  for (const std::uint8_t byte : raw_bytes) {
    text.push_back(UpperHexDigit(byte >> 4));
    text.push_back(UpperHexDigit(byte));
  }
  text.append(tail);
  return text;
}

}  // namespace zarvo
