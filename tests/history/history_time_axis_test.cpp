/*
 * Checks that TimeTicks picks a step to fit a UTC span into at most the given number of labels,
 * placing ticks only on whole steps. It also checks that the first tick, and any tick where the
 * day changes, carry the date on a second line below the time. Each row gives a span and a label
 * limit, then checks the tick count, the first two labels and the step between them.
 */
#include "history/history_time_axis.h"

#include <gtest/gtest.h>

namespace zarvo {
namespace {

double At(const char* text) {
  // Parses the text as UTC and takes its count since the epoch; the steps below read it as
  // seconds.
  return static_cast<double>(ParseUtcArgument(text)->time_since_epoch().count());
}

TEST(HistoryTimeAxis, LabelsFitTheSpanAndSayTheDateWhereItChanges) {
  struct Row {
    const char* name;
    const char* from;
    const char* to;
    int most_labels;
    std::size_t want_count;
    double want_step;  // seconds between the first two ticks
    const char* want_first;
    const char* want_second;
  };
  // In "on whole steps only", 08:40:20 to 08:50:10 by minutes starts at 08:41 and ends at 08:50,
  // which gives 10 ticks. The month step reads 28 days because February 2017 follows the first
  // tick, and the year step reads 365 days from 2011 to 2012.
  const Row rows[] = {
      {"half a minute by 5 s", "2017-05-07T08:40:00", "2017-05-07T08:40:30", 10, 7, 5,
       "08:40:00\n2017-05-07", "08:40:05"},
      {"ten minutes by minutes", "2017-05-07T08:40:00", "2017-05-07T08:50:00", 12, 11, 60,
       "08:40\n2017-05-07", "08:41"},
      {"on whole steps only", "2017-05-07T08:40:20", "2017-05-07T08:50:10", 12, 10, 60,
       "08:41\n2017-05-07", "08:42"},
      {"two days by six hours", "2017-05-07T00:00:00", "2017-05-09T00:00:00", 10, 9, 6 * 3600,
       "00:00\n2017-05-07", "06:00"},
      {"two weeks by days", "2017-05-07T00:00:00", "2017-05-21T00:00:00", 15, 15, 86400,
       "2017-05-07", "2017-05-08"},
      {"weeks from Monday", "2017-05-02T00:00:00", "2017-07-01T00:00:00", 10, 8, 7 * 86400,
       "2017-05-08", "2017-05-15"},
      {"a year by months", "2017-01-15T00:00:00", "2018-01-15T00:00:00", 12, 12, 28 * 86400,
       "2017-02", "2017-03"},
      {"ten years by years", "2010-06-01T00:00:00", "2020-06-01T00:00:00", 12, 10, 365 * 86400,
       "2011", "2012"},
  };
  for (const Row& row : rows) {
    const std::vector<TimeTick> ticks = TimeTicks({At(row.from), At(row.to)}, row.most_labels);
    ASSERT_EQ(ticks.size(), row.want_count) << row.name;
    EXPECT_EQ(ticks[0].label, row.want_first) << row.name;
    EXPECT_EQ(ticks[1].label, row.want_second) << row.name;
    EXPECT_DOUBLE_EQ(ticks[1].time - ticks[0].time, row.want_step) << row.name;
  }
}

TEST(HistoryTimeAxis, TheDateComesAgainWhereTheDayChanges) {
  // Twelve hours with at most 7 labels gives a 2-hour step: 18:00 through 06:00 is 7 ticks, and
  // the date shows again at 00:00.
  const std::vector<TimeTick> ticks =
      TimeTicks({At("2017-05-07T18:00:00"), At("2017-05-08T06:00:00")}, 7);
  std::vector<std::string> labels;
  for (const TimeTick& tick : ticks) labels.push_back(tick.label);
  EXPECT_EQ(labels, (std::vector<std::string>{"18:00\n2017-05-07", "20:00", "22:00",
                                              "00:00\n2017-05-08", "02:00", "04:00", "06:00"}));
}

}  // namespace
}  // namespace zarvo
