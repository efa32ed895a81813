#include "decoder/kiss_reader.h"

#include <chrono>
#include <cstdint>

namespace zarvo {
namespace {

using std::chrono::milliseconds;
using std::chrono::sys_days;
using std::chrono::year;

constexpr milliseconds kFirstStampTime = sys_days{year{2010} / 1 / 1}.time_since_epoch();
constexpr milliseconds kEndOfStampTimes = sys_days{year{2100} / 1 / 1}.time_since_epoch();

// Writes `value` as `digits` decimal digits ending just before `end`.
void PutDigits(char* end, unsigned value, int digits) {
  for (int i = 0; i < digits; ++i, value /= 10) *--end = static_cast<char>('0' + value % 10);
}

}  // namespace

// Written by hand: a log of another decoder holds one time frame per packet,
// and this spares each an allocation and a printf.
std::optional<StampChars> TimeFrameStamp(std::string_view frame) {
  if (!MayBeTimeFrame(frame)) return std::nullopt;
  std::uint64_t count = 0;
  std::size_t data_bytes = 0;
  for (std::size_t at = 1; at < frame.size(); ++at, ++data_bytes) {
    auto byte = static_cast<unsigned char>(frame[at]);
    if (byte == kFesc && at + 1 < frame.size()) {
      const auto next = static_cast<unsigned char>(frame[at + 1]);
      if (next == kTfend || next == kTfesc) {
        byte = next == kTfend ? kFend : kFesc;
        ++at;
      }
    }
    count = count << 8 | byte;
  }
  // Compared as unsigned: a count beyond the signed range is no stamp either.
  if (data_bytes != kTimeFrameBytes - 1 ||
      count < static_cast<std::uint64_t>(kFirstStampTime.count()) ||
      count >= static_cast<std::uint64_t>(kEndOfStampTimes.count())) {
    return std::nullopt;
  }
  const auto time =
      std::chrono::sys_time<milliseconds>{milliseconds{static_cast<milliseconds::rep>(count)}};
  const auto day = std::chrono::floor<std::chrono::days>(time);
  const std::chrono::year_month_day date{day};
  const std::chrono::hh_mm_ss clock{std::chrono::floor<std::chrono::seconds>(time - day)};

  StampChars text{'0', '0', '0', '0', '-', '0', '0', '-', '0', '0',
                  ' ', '0', '0', ':', '0', '0', ':', '0', '0'};
  PutDigits(text.data() + 4, static_cast<unsigned>(static_cast<int>(date.year())), 4);
  PutDigits(text.data() + 7, static_cast<unsigned>(date.month()), 2);
  PutDigits(text.data() + 10, static_cast<unsigned>(date.day()), 2);
  PutDigits(text.data() + 13, static_cast<unsigned>(clock.hours().count()), 2);
  PutDigits(text.data() + 16, static_cast<unsigned>(clock.minutes().count()), 2);
  PutDigits(text.data() + 19, static_cast<unsigned>(clock.seconds().count()), 2);
  return text;
}

}  // namespace zarvo
