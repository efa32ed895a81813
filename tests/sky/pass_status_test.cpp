/*
 * Checks the text that tells the next satellite pass or the one under way, and the row that shows
 * an element set's epoch and age. Each case fixes the current time against a few known passes or a
 * known epoch.
 */
#include "sky/pass_status.h"

#include "sky/element_rows.h"

#include <gtest/gtest.h>

#include <vector>

namespace zarvo {
namespace {

TEST(PassStatus, TellsTheNextPassOrTheOneUnderWay) {
  const UtcSeconds noon = *ParseUtcArgument("2017-05-07T12:00:00");
  using namespace std::chrono_literals;
  // Each pass gives AOS, LOS and the highest elevation. The first one lies wholly before noon, so
  // no case ever shows it.
  const std::vector<PredictedPass> passes{{noon - 30min, noon - 20min, 12},
                                          {noon + 42min, noon + 54min, 37.4},
                                          {noon + 3h + 5min, noon + 3h + 15min, 80}};
  struct Case {
    const char* name;
    UtcSeconds now;
    std::string want;
  };
  // At noon + 1 s the next AOS is 41 min 59 s away, and the text still says 42 min. AOS and LOS
  // both count as in pass. The current elevation 23.2 shows as 23. At noon + 55 min the next AOS
  // is at 15:05, which is 2 h 10 min later.
  const Case cases[] = {
      {"between passes", noon, "next pass 12:42 UTC, in 42 min, up to 37°"},
      {"a part of a minute counts whole", noon + 1s, "next pass 12:42 UTC, in 42 min, up to 37°"},
      {"at AOS", noon + 42min, "in pass, LOS 12:54 UTC, elevation 23°"},
      {"at LOS", noon + 54min, "in pass, LOS 12:54 UTC, elevation 23°"},
      {"hours ahead", noon + 55min, "next pass 15:05 UTC, in 2 h 10 min, up to 80°"},
      {"none predicted after", noon + 4h, ""},
  };
  for (const Case& row : cases) {
    EXPECT_EQ(PassStatusText(passes, row.now, 23.2), row.want) << row.name;
  }
}

TEST(ElementSetRow, TellsTheEpochAndTheAgeInDays) {
  const StoredElementSet set{"ZARVO", "", "", 99913, 1494136800'000'000 + 500'000};
  const UtcSeconds epoch = *ParseUtcArgument("2017-05-07T06:00:00");
  using namespace std::chrono_literals;
  // 3 days and 7 hours make 3.29 days, which shows as "3,3" with the "," separator. Fifteen days
  // on marks the row old, and a time before the epoch gives a negative age.
  EXPECT_EQ(ElementSetRowOf(set, epoch + 3h * 24 + 7h, ","),
            (ElementSetRow{"ZARVO", "99913", "2017-05-07 06:00:00", "3,3 days", false}));
  EXPECT_EQ(ElementSetRowOf(set, epoch + 15 * 24h, ".").old, true);
  EXPECT_EQ(ElementSetRowOf(set, epoch - 15 * 24h, ".").age, "-15.0 days");
}

}  // namespace
}  // namespace zarvo
