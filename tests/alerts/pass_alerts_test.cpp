#include "alerts/pass_alerts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include "orbit/sgp4.h"
#include "orbit/tle.h"

namespace zarvo {
namespace {

using namespace std::chrono_literals;

const GroundStation kDelft{52.0, 4.37, 0};

class PassAlertsTest : public testing::Test {
 protected:
  PassPrediction Prediction() {
    return [this](UtcSeconds from, UtcSeconds to) {
      ++predictions_;
      return FindPasses(orbit_, kDelft, from, to);
    };
  }

  // The events of a clock that ticks every 10 s from `start` for two days,
  // with a frame received at each of `frames`.
  std::vector<AlertEvent> Run(PassAlerts& alerts, UtcSeconds start,
                              const std::vector<UtcSeconds>& frames = {}) {
    std::vector<AlertEvent> events;
    for (UtcSeconds now = start; now <= start + 48h; now += 10s) {
      for (const UtcSeconds frame : frames) {
        if (frame > now - 10s && frame <= now) alerts.FrameReceived(frame);
      }
      for (AlertEvent& event : alerts.Poll(now)) events.push_back(std::move(event));
    }
    return events;
  }

  const ElementSet iss_ =
      *ReadElementLines("1 25544U 98067A   08264.51782528 -.00002182  00000-0 -11606-4 0  2927",
                        "2 25544  51.6416 247.4627 0006703 130.5360 325.0288 15.72125391563537")
           .set;
  const Sgp4 orbit_{iss_};
  const UtcSeconds start_ = std::chrono::floor<std::chrono::seconds>(iss_.epoch);
  int predictions_ = 0;
};

// Each pass that begins after the start is told at AOS less the lead and at
// LOS, and as missed when it was high enough and no frame came during it.
TEST_F(PassAlertsTest, TellsEachPassInTimeWithTheLead) {
  const std::vector<SatellitePass> passes = FindPasses(orbit_, kDelft, start_, start_ + 48h);
  ASSERT_GE(passes.size(), 8u);
  // A frame in the first pass high enough to be missed.
  const auto heard = std::ranges::find_if(
      passes, [](const SatellitePass& pass) { return pass.max_elevation_deg >= 10; });
  ASSERT_NE(heard, passes.end());
  PassAlerts alerts(Prediction(), {.aos_lead = 5min, .min_elevation_deg = 10, .station = "N0CALL"},
                    start_);
  const std::vector<AlertEvent> events = Run(alerts, start_, {heard->tca});

  std::vector<AlertEvent>::const_iterator next = events.begin();
  int missed = 0;
  for (const SatellitePass& pass : passes) {
    if (pass.los > start_ + 48h - 10s) break;
    if (pass.aos < start_) continue;
    ASSERT_NE(next, events.end());
    EXPECT_EQ(next->kind, AlertKind::kAos);
    EXPECT_GE(next->utc, pass.aos - 5min);
    EXPECT_LT(next->utc, pass.aos - 5min + 10s);
    EXPECT_EQ(next->pass->aos, pass.aos);
    EXPECT_EQ(next->station, "N0CALL");
    ++next;
    ASSERT_NE(next, events.end());
    EXPECT_EQ(next->kind, AlertKind::kLos);
    EXPECT_GE(next->utc, pass.los);
    EXPECT_LT(next->utc, pass.los + 10s);
    // Looked up over another span, the highest point is found a little apart.
    EXPECT_NEAR(next->pass->max_elevation_deg, pass.max_elevation_deg, 0.05);
    ++next;
    if (pass.aos != heard->aos && pass.max_elevation_deg >= 10) {
      ASSERT_NE(next, events.end());
      EXPECT_EQ(next->kind, AlertKind::kMissedPass);
      EXPECT_EQ(next->pass->los, pass.los);
      EXPECT_NE(next->text.find("no frame received"), std::string::npos) << next->text;
      ++missed;
      ++next;
    }
  }
  EXPECT_GT(missed, 0);
  // Looked up a day ahead, again every half day: not at every tick.
  EXPECT_LE(predictions_, 6);
}

// A pass under way at the start was not listened to from its beginning:
// its end is told, but it is not missed, nor is its beginning told late.
TEST_F(PassAlertsTest, APassUnderWayAtTheStartIsNotMissed) {
  const std::vector<SatellitePass> passes = FindPasses(orbit_, kDelft, start_, start_ + 24h);
  const auto high = std::ranges::find_if(
      passes, [](const SatellitePass& pass) { return pass.max_elevation_deg >= 10; });
  ASSERT_NE(high, passes.end());
  const UtcSeconds start = high->tca;
  PassAlerts alerts(Prediction(), {.aos_lead = 0s, .min_elevation_deg = 10, .station = ""}, start);
  const std::vector<AlertEvent> events = Run(alerts, start);
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.front().kind, AlertKind::kLos);
  EXPECT_EQ(events.front().pass->aos, high->aos);
  EXPECT_EQ(events[1].kind, AlertKind::kAos);
}

}  // namespace
}  // namespace zarvo
