/*
 * Tests how a chosen history period becomes time. PeriodRange maps a period, the current time, the
 * last pass and typed from/to times to an optional TimeRange. PeriodSpan turns such a range, plus
 * the first and last frame times, into the span of double seconds that the axis shows. Both tests
 * are table-driven against one fixed "now".
 */
#include "history/history_period.h"

#include <gtest/gtest.h>

namespace zarvo {
namespace {

using std::chrono::days;
using std::chrono::seconds;

UtcSeconds Utc(const char* text) { return *ParseUtcArgument(text); }
double At(const char* text) { return static_cast<double>(Utc(text).time_since_epoch().count()); }

TEST(HistoryPeriod, EachPeriodGivesItsTimes) {
  const UtcSeconds now = Utc("2017-05-10T12:00:00");
  const TimeRange last_pass{Utc("2017-05-10T10:00:00"), Utc("2017-05-10T10:12:01")};
  struct Row {
    const char* name;
    HistoryPeriod period;
    std::optional<TimeRange> last_pass;
    const char* from;
    const char* to;
    std::optional<TimeRange> want;
  };
  // A range with a default `to` is open-ended, and kAll gives a fully default range. The from/to
  // inputs matter only for kBetween, which adds one second to `to` so the typed second is
  // included: 09:30:00 becomes 09:30:01, equal times give a one-second range, and `to` before
  // `from` gives nullopt. kLastPass with no pass also gives nullopt.
  const Row rows[] = {
      {"last pass", HistoryPeriod::kLastPass, last_pass, "2017-05-01", "2017-05-02", last_pass},
      {"no pass yet", HistoryPeriod::kLastPass, std::nullopt, "2017-05-01", "2017-05-02",
       std::nullopt},
      {"24 hours, and anything later", HistoryPeriod::kDay, last_pass, "2017-05-01", "2017-05-02",
       TimeRange{now - days{1}, {}}},
      {"7 days", HistoryPeriod::kWeek, last_pass, "2017-05-01", "2017-05-02",
       TimeRange{now - days{7}, {}}},
      {"30 days", HistoryPeriod::kMonth, last_pass, "2017-05-01", "2017-05-02",
       TimeRange{now - days{30}, {}}},
      {"all", HistoryPeriod::kAll, std::nullopt, "2017-05-01", "2017-05-02", TimeRange{}},
      {"from and to, to with its second", HistoryPeriod::kBetween, last_pass, "2017-05-07T08:00:00",
       "2017-05-07T09:30:00", TimeRange{Utc("2017-05-07T08:00:00"), Utc("2017-05-07T09:30:01")}},
      {"one second", HistoryPeriod::kBetween, last_pass, "2017-05-07T08:00:00",
       "2017-05-07T08:00:00", TimeRange{Utc("2017-05-07T08:00:00"), Utc("2017-05-07T08:00:01")}},
      {"to before from", HistoryPeriod::kBetween, last_pass, "2017-05-07T08:00:00",
       "2017-05-07T07:59:59", std::nullopt},
  };
  for (const Row& row : rows) {
    const auto got = PeriodRange(row.period, now, row.last_pass, Utc(row.from), Utc(row.to));
    // Presence is compared first, so the dereferences below run only when both sides hold a range.
    ASSERT_EQ(got.has_value(), row.want.has_value()) << row.name;
    if (!got) continue;
    EXPECT_EQ(got->from, row.want->from) << row.name;
    EXPECT_EQ(got->to, row.want->to) << row.name;
  }
}

TEST(HistoryPeriod, TheTimeAxisSpansThePeriodAndItsFrames) {
  const UtcSeconds now = Utc("2017-05-10T12:00:00");
  // The last frame in `frames` falls before now; the last frame in `later` falls after it.
  const FrameTimes frames{Utc("2017-05-07T08:00:00"), Utc("2017-05-10T10:12:00")};
  const FrameTimes later{Utc("2017-05-07T08:00:00"), Utc("2017-05-11T00:00:00")};
  struct Row {
    const char* name;
    TimeRange range;
    std::optional<FrameTimes> frames;
    TimeSpan want;
  };
  // A closed range is shown as it stands. An open range reaches up to now, or to one second past a
  // later frame (00:00:00 becomes 00:00:01). A default range runs from the first frame to one
  // second past the last. A lone frame at t is centred at t+0.5 with 30 seconds either side.
  const Row rows[] = {
      {"from and to",
       {Utc("2017-05-07T00:00:00"), Utc("2017-05-08T00:00:00")},
       frames,
       {At("2017-05-07T00:00:00"), At("2017-05-08T00:00:00")}},
      {"the last day reaches up to now",
       {now - days{1}, {}},
       frames,
       {At("2017-05-09T12:00:00"), At("2017-05-10T12:00:00")}},
      {"or to a later frame",
       {now - days{1}, {}},
       later,
       {At("2017-05-09T12:00:00"), At("2017-05-11T00:00:01")}},
      {"all: from the first frame to just after the last",
       {},
       frames,
       {At("2017-05-07T08:00:00"), At("2017-05-10T10:12:01")}},
      {"a lone frame gets a minute around it",
       {},
       FrameTimes{frames.first, frames.first},
       {At("2017-05-07T08:00:00") + 0.5 - 30, At("2017-05-07T08:00:00") + 0.5 + 30}},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(PeriodSpan(row.range, row.frames, now), row.want) << row.name;
  }
}

}  // namespace
}  // namespace zarvo
