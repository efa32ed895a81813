/*
 * Drives both alert makers through tables of steps and checks what each step tells. SilenceAlerts
 * gets the time now and the moment the link went quiet, or none while the link is up.
 * SharingAlerts gets a snapshot of the sharing status. Each table runs in order against one
 * object, so every expected result depends on what earlier steps already told.
 */
#include <gtest/gtest.h>

#include "alerts/sharing_alerts.h"
#include "alerts/silence_alerts.h"

namespace zarvo {
namespace {

using namespace std::chrono_literals;

// Parses a UTC text and takes the value unchecked, so every text given here must parse.
UtcSeconds At(const char* text) { return *ParseUtcArgument(text); }

TEST(SilenceAlerts, TellsOnceWhenQuietTooLongAndOnceWhenBack) {
  SilenceAlerts alerts(30min, "N0CALL", "no connection to the TNC 127.0.0.1:8001",
                       "the TNC 127.0.0.1:8001 is connected again");
  const UtcSeconds lost = At("2026-12-13T02:00:00Z");
  struct Step {
    const char* now;
    std::optional<UtcSeconds> quiet_since;
    std::string want;  // "": no alert
  };
  // The link is quiet from 02:00:00 with a 30 min limit, so the first alert comes only past
  // 02:30:00. At 03:45 the link is back after 105 minutes, told as 1 h 45 min. The later outage
  // from 04:00 is seen at 05:00, 60 minutes on.
  const Step steps[] = {
      {"2026-12-13T01:59:00Z", std::nullopt, ""},
      {"2026-12-13T02:10:00Z", lost, ""},
      {"2026-12-13T02:30:00Z", lost, ""},  // not more than 30 minutes yet
      {"2026-12-13T02:30:01Z", lost,
       "no connection to the TNC 127.0.0.1:8001 since 02:00:00 UTC (30 min)"},
      {"2026-12-13T03:40:00Z", lost, ""},
      {"2026-12-13T03:45:00Z", std::nullopt,
       "the TNC 127.0.0.1:8001 is connected again at 03:45:00 UTC, after 1 h 45 min"},
      {"2026-12-13T03:46:00Z", std::nullopt, ""},
      // Lost again: told again.
      {"2026-12-13T05:00:00Z", At("2026-12-13T04:00:00Z"),
       "no connection to the TNC 127.0.0.1:8001 since 04:00:00 UTC (1 h 0 min)"},
  };
  for (const Step& step : steps) {
    const std::optional<AlertEvent> event = alerts.Poll(At(step.now), step.quiet_since);
    EXPECT_EQ(event ? event->text : "", step.want) << step.now;
    // Kind, time and station are checked only when an alert came.
    if (!event) continue;
    EXPECT_EQ(event->kind, AlertKind::kSilence) << step.now;
    EXPECT_EQ(event->utc, At(step.now)) << step.now;
    EXPECT_EQ(event->station, "N0CALL") << step.now;
  }
}

// Builds a status with a single SiDS destination; the note carries the pause reason only while
// paused.
ShareStatus SidsStatus(bool paused, long long refused, std::string last_refusal = {}) {
  DestinationStatus sids;
  sids.paused = paused;
  sids.note = paused ? "503 Service Unavailable" : "";
  sids.counts.refused = refused;
  sids.counts.last_refusal = std::move(last_refusal);
  return {.destinations = {sids}};
}

TEST(SharingAlerts, TellsAPauseAndNewRefusalsOnce) {
  SharingAlerts alerts("N0CALL");
  const UtcSeconds now = At("2026-12-13T02:00:00Z");
  struct Step {
    const char* name;
    ShareStatus status;
    std::vector<std::string> want;
  };
  // Refusals are told as the growth of the count since the last status: 2 then 3 gives 1 frame,
  // with no reason when last_refusal is empty.
  const Step steps[] = {
      {"all well", SidsStatus(false, 0), {}},
      {"paused", SidsStatus(true, 0), {"sharing with SiDS paused: 503 Service Unavailable"}},
      {"still paused", SidsStatus(true, 0), {}},
      {"going again, two refused",
       SidsStatus(false, 2, "400 Missing request parameter"),
       {"SiDS refused 2 frames: 400 Missing request parameter"}},
      {"the same refusals", SidsStatus(false, 2, "400 Missing request parameter"), {}},
      {"one more", SidsStatus(false, 3), {"SiDS refused 1 frame"}},
  };
  for (const Step& step : steps) {
    std::vector<std::string> got;
    for (const AlertEvent& event : alerts.Of(step.status, now)) {
      EXPECT_EQ(event.kind, AlertKind::kSharing) << step.name;
      got.push_back(event.text);
    }
    EXPECT_EQ(got, step.want) << step.name;
  }
}

}  // namespace
}  // namespace zarvo
