/*
 * Picks the spacing and labels of the History chart's time-axis ticks. TimeTicks tries each entry
 * of kSteps from finest to coarsest, asks TickTimes for that step's tick times within the view,
 * and keeps the first step that yields no more than the allowed count. Fixed-length steps are
 * whole multiples of their seconds, plus an offset. Month and year steps fall on the first of a
 * month whose index since year 0 is a multiple of the step. Each tick is then labelled from its
 * UTC stamp in the style its step names.
 */
#include "history/history_time_axis.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "decoder/utc_time.h"

namespace zarvo {
namespace {

constexpr long long kMinute = 60;
constexpr long long kHour = 3600;
constexpr long long kDay = 86400;
// 1970-01-01 was a Thursday; weeks start on Monday the 5th.
constexpr long long kFirstMonday = 4 * kDay;

// How a step's ticks are labelled; kSeconds and kMinutes differ only in whether the seconds are
// kept.
enum class Label { kSeconds, kMinutes, kDate, kMonth, kYear };

struct Step {
  long long seconds = 0;  // for steps of a fixed length
  int months = 0;         // for steps of months or years
  Label label = Label::kSeconds;
  // Added to each multiple of `seconds`; only the week step sets it, so weeks fall on Mondays
  // rather than on Thursdays counted from 1970.
  long long offset = 0;
};

// Ordered from finest to coarsest, which TimeTicks relies on to stop at the first step that fits.
constexpr Step kSteps[] = {
    {1, 0, Label::kSeconds},
    {2, 0, Label::kSeconds},
    {5, 0, Label::kSeconds},
    {10, 0, Label::kSeconds},
    {15, 0, Label::kSeconds},
    {30, 0, Label::kSeconds},
    {kMinute, 0, Label::kMinutes},
    {2 * kMinute, 0, Label::kMinutes},
    {5 * kMinute, 0, Label::kMinutes},
    {10 * kMinute, 0, Label::kMinutes},
    {15 * kMinute, 0, Label::kMinutes},
    {30 * kMinute, 0, Label::kMinutes},
    {kHour, 0, Label::kMinutes},
    {2 * kHour, 0, Label::kMinutes},
    {3 * kHour, 0, Label::kMinutes},
    {6 * kHour, 0, Label::kMinutes},
    {12 * kHour, 0, Label::kMinutes},
    {kDay, 0, Label::kDate},
    {2 * kDay, 0, Label::kDate},
    {7 * kDay, 0, Label::kDate, kFirstMonday},
    {0, 1, Label::kMonth},
    {0, 2, Label::kMonth},
    {0, 3, Label::kMonth},
    {0, 6, Label::kMonth},
    {0, 12, Label::kYear},
    {0, 24, Label::kYear},
    {0, 60, Label::kYear},
    {0, 120, Label::kYear},
    {0, 600, Label::kYear},
};

UtcSeconds AtSecond(long long seconds) { return UtcSeconds{std::chrono::seconds{seconds}}; }

// Months since year 0, and back.
long long MonthIndex(UtcSeconds time) {
  // The index counts whole months, e.g. March 2024 gives 2024 * 12 + 2 = 24290.
  const std::chrono::year_month_day date{std::chrono::floor<std::chrono::days>(time)};
  return static_cast<long long>(static_cast<int>(date.year())) * 12 +
         static_cast<unsigned>(date.month()) - 1;
}
UtcSeconds MonthStart(long long index) {
  // The inverse of MonthIndex: 24290 gives year 2024 and month 24290 % 12 + 1 = 3, so 2024-03-01
  // 00:00 UTC.
  const auto year = static_cast<int>(index / 12);
  const auto month = static_cast<unsigned>(index % 12 + 1);
  return UtcSeconds{std::chrono::sys_days{std::chrono::year{year} / month / 1}};
}

std::vector<long long> TickTimes(const Step& step, TimeSpan view, std::size_t most) {
  std::vector<long long> times;
  if (step.seconds > 0) {
    const auto first = static_cast<long long>(std::ceil((view.from - step.offset) / step.seconds));
    const auto last = static_cast<long long>(std::floor((view.to - step.offset) / step.seconds));
    // The loop may push one time past `most`, so a result larger than `most` tells the caller the
    // step is too fine without listing every tick.
    for (long long n = first; n <= last && times.size() <= most; ++n) {
      times.push_back(n * step.seconds + step.offset);
    }
    return times;
  }
  // Starts at the month holding view.from, rounded up to the next multiple of the step; e.g. with
  // a 3-month step, month index 24290 rounds up to 24291.
  long long month = MonthIndex(AtSecond(static_cast<long long>(std::floor(view.from))));
  month += (step.months - month % step.months) % step.months;
  for (;; month += step.months) {
    const long long time = MonthStart(month).time_since_epoch().count();
    // The first month start can precede view.from, because MonthIndex floors to the start of its
    // month; such starts are skipped.
    if (time < view.from) continue;
    if (time > view.to || times.size() > most) break;
    times.push_back(time);
  }
  return times;
}

}  // namespace

std::vector<TimeTick> TimeTicks(TimeSpan view, int most_labels) {
  const auto most = static_cast<std::size_t>(std::max(1, most_labels));
  std::vector<long long> times;
  // If no step fits, the coarsest is used, and `times` then holds that step's times from the
  // loop's last pass.
  const Step* chosen = &kSteps[std::size(kSteps) - 1];
  for (const Step& step : kSteps) {
    times = TickTimes(step, view, most);
    if (times.size() <= most) {
      chosen = &step;
      break;
    }
  }
  std::vector<TimeTick> ticks;
  // Starts empty, so the first tick of a seconds or minutes step always carries its date.
  std::string last_date;
  for (const long long time : times) {
    const std::string stamp = UtcStampText(AtSecond(time));  // YYYY-MM-DD HH:MM:SS
    const std::string date = stamp.substr(0, 10);
    std::string label;
    switch (chosen->label) {
      case Label::kSeconds:
      case Label::kMinutes:
        // Offsets 11 to 19 of the stamp are HH:MM:SS; minute steps keep only the first 5
        // characters, HH:MM.
        label = stamp.substr(11, chosen->label == Label::kSeconds ? 8 : 5);
        if (date != last_date) label += "\n" + date;
        break;
      case Label::kDate:
        label = date;
        break;
      case Label::kMonth:
        label = stamp.substr(0, 7);
        break;
      case Label::kYear:
        label = stamp.substr(0, 4);
        break;
    }
    last_date = date;
    ticks.push_back({static_cast<double>(time), std::move(label)});
  }
  return ticks;
}

}  // namespace zarvo
