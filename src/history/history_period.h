#pragma once

#include <optional>

#include "archive/archive.h"
#include "history/history_points.h"

namespace zarvo {

// What the History window shows, as the user chooses it.
enum class HistoryPeriod { kLastPass, kDay, kWeek, kMonth, kAll, kBetween };

// The times of a period's frames. The last day, week (7 days) and month (30
// days) reach back from `now` and take frames of any later time too. For
// kBetween, `from` and `to` are the user's, `to` taken with its second.
// None where there is nothing to show: the archive has no pass yet
// (`last_pass` is Archive::LastPass()), or `to` is before `from`.
std::optional<TimeRange> PeriodRange(HistoryPeriod period, UtcSeconds now,
                                     const std::optional<TimeRange>& last_pass, UtcSeconds from,
                                     UtcSeconds to);

// The first and last frame's time of some frames.
struct FrameTimes {
  UtcSeconds first;
  UtcSeconds last;
};

// A view narrower than this shows too few frames to tell anything: zooming
// in stops there.
inline constexpr double kNarrowestViewSeconds = 60;

// The time axis of a period: the range where it has ends; where it is open,
// its frames' times (`frames`, none without frames), a period that reaches
// back from now up to `now` at least. Never narrower than
// kNarrowestViewSeconds, widened around its middle.
TimeSpan PeriodSpan(const TimeRange& range, const std::optional<FrameTimes>& frames,
                    UtcSeconds now);

}  // namespace zarvo
