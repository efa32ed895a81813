#include "decoder/utc_time.h"

#include <cstdio>

namespace zarvo {
namespace {

using std::chrono::days;
using std::chrono::hours;
using std::chrono::minutes;
using std::chrono::seconds;

// Reads `text` against `shape`, where 'd' stands for a digit and any other
// character for itself; the numbers are taken by position afterwards.
bool HasShape(std::string_view text, std::string_view shape) {
  if (text.size() < shape.size()) return false;
  for (std::size_t i = 0; i < shape.size(); ++i) {
    const bool digit = text[i] >= '0' && text[i] <= '9';
    if (shape[i] == 'd' ? !digit : text[i] != shape[i]) return false;
  }
  return true;
}

unsigned Number(std::string_view text, std::size_t at, std::size_t length) {
  unsigned value = 0;
  for (std::size_t i = at; i < at + length; ++i) value = value * 10 + (text[i] - '0');
  return value;
}

// The date at the text's start ("YYYY-MM-DD"), checked for being a real day.
std::optional<std::chrono::sys_days> DateAt(std::string_view text) {
  const std::chrono::year_month_day date{std::chrono::year{static_cast<int>(Number(text, 0, 4))},
                                         std::chrono::month{Number(text, 5, 2)},
                                         std::chrono::day{Number(text, 8, 2)}};
  if (!date.ok()) return std::nullopt;
  return std::chrono::sys_days{date};
}

// "YYYY-MM-DD?HH:MM:SS" with any separator at position 10, already shaped.
std::optional<UtcSeconds> DateTimeAt(std::string_view text) {
  const auto date = DateAt(text);
  const unsigned hour = Number(text, 11, 2);
  const unsigned minute = Number(text, 14, 2);
  const unsigned second = Number(text, 17, 2);
  if (!date || hour > 23 || minute > 59 || second > 59) return std::nullopt;
  return UtcSeconds{*date} + hours{hour} + minutes{minute} + seconds{second};
}

std::string Format(UtcSeconds time, const char* format) {
  const auto day = std::chrono::floor<days>(time);
  const std::chrono::year_month_day date{day};
  const std::chrono::hh_mm_ss clock{time - day};
  char text[48];
  std::snprintf(text, sizeof text, format, static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                static_cast<int>(clock.hours().count()), static_cast<int>(clock.minutes().count()),
                static_cast<int>(clock.seconds().count()));
  return text;
}

}  // namespace

std::optional<UtcSeconds> StampUtc(std::string_view stamp) {
  if (!HasShape(stamp, "dddd-dd-dd dd:dd:dd")) return std::nullopt;
  return DateTimeAt(stamp);
}

std::optional<UtcSeconds> ParseUtcArgument(std::string_view text) {
  if (text.size() == 10 && HasShape(text, "dddd-dd-dd")) {
    const auto date = DateAt(text);
    if (!date) return std::nullopt;
    return UtcSeconds{*date};
  }
  if (text.size() == 19 &&
      (HasShape(text, "dddd-dd-ddTdd:dd:dd") || HasShape(text, "dddd-dd-dd dd:dd:dd"))) {
    return DateTimeAt(text);
  }
  // As the program writes times itself, so that its output can be given back.
  if (text.size() == 20 && HasShape(text, "dddd-dd-ddTdd:dd:ddZ")) return DateTimeAt(text);
  return std::nullopt;
}

std::string UtcStampText(UtcSeconds time) { return Format(time, "%04d-%02u-%02u %02d:%02d:%02d"); }

std::string UtcIsoText(UtcSeconds time) { return Format(time, "%04d-%02u-%02uT%02d:%02d:%02dZ"); }

std::string UtcFileNameText(UtcSeconds time) { return Format(time, "%04d%02u%02u-%02d%02d%02d"); }

}  // namespace zarvo
