/*
 * Maps the user's period choice to the archive time range it reads. It also turns that range,
 * together with its frames' first and last times, into the chart's time axis in seconds.
 */
#include "history/history_period.h"

#include <algorithm>

namespace zarvo {
namespace {

double Seconds(UtcSeconds time) { return static_cast<double>(time.time_since_epoch().count()); }

}  // namespace

std::optional<TimeRange> PeriodRange(HistoryPeriod period, UtcSeconds now,
                                     const std::optional<TimeRange>& last_pass, UtcSeconds from,
                                     UtcSeconds to) {
  using std::chrono::days;
  switch (period) {
    case HistoryPeriod::kLastPass:
      return last_pass;
    case HistoryPeriod::kDay:
      // Periods reaching back from now leave `to` open, so frames stamped after `now` are still
      // taken.
      return TimeRange{now - days{1}, {}};
    case HistoryPeriod::kWeek:
      return TimeRange{now - days{7}, {}};
    case HistoryPeriod::kMonth:
      return TimeRange{now - days{30}, {}};
    case HistoryPeriod::kAll:
      return TimeRange{};
    case HistoryPeriod::kBetween:
      if (to < from) return std::nullopt;
      // One second is added so that frames stamped within `to`'s own second are still included.
      return TimeRange{from, to + std::chrono::seconds{1}};
  }
  // Reached only for a value outside the enum.
  return std::nullopt;
}

TimeSpan PeriodSpan(const TimeRange& range, const std::optional<FrameTimes>& frames,
                    UtcSeconds now) {
  // `last` lies just past the last frame's second, or is `now` when there are no frames.
  const double last = frames ? Seconds(frames->last) + 1 : Seconds(now);
  // An open start with no frames gives a one-second span ending at `last`, which the widening
  // below then stretches.
  TimeSpan span{range.from ? Seconds(*range.from)
                : frames   ? Seconds(frames->first)
                           : last - 1,
                range.to     ? Seconds(*range.to)
                : range.from ? std::max(Seconds(now), last)
                             : last};
  // Example: a span of 100 to 130 is 30 wide, so it is centred on 115 and becomes 85 to 145.
  if (span.Width() < kNarrowestViewSeconds) {
    const double middle = (span.from + span.to) / 2;
    span = {middle - kNarrowestViewSeconds / 2, middle + kNarrowestViewSeconds / 2};
  }
  return span;
}

}  // namespace zarvo
