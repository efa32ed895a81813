#pragma once

#include <string>
#include <vector>

#include "history/history_points.h"

namespace zarvo {

// A tick of the History chart's time axis and its label.
struct TimeTick {
  double time = 0;  // seconds since 1970, UTC
  std::string label;

  friend bool operator==(const TimeTick&, const TimeTick&) = default;
};

// The ticks of `view` at the first of the usual steps (1 s to 30 min, 1 to
// 12 hours, days, weeks from Monday, months, years) that gives no more than
// `most_labels` of them, each on a whole multiple of its step in UTC.
// Labels: "HH:MM:SS" for steps below a minute, "HH:MM" below a day, with the
// date ("YYYY-MM-DD") on a second line at the first tick and where the day
// changes; "YYYY-MM-DD" for days and weeks, "YYYY-MM" for months, "YYYY"
// for years.
std::vector<TimeTick> TimeTicks(TimeSpan view, int most_labels);

}  // namespace zarvo
