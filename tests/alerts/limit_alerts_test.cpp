/*
 * Checks that live limit alerts agree with the offline limit check. A KISS log is built and run
 * through CheckLogs, whose TSV lines are reduced to the channel's state changes; the same log is
 * fed frame by frame through LogLoader, LimitWatch and LimitAlerts, and the changes told must
 * equal those changes. A second test drives LimitAlerts directly with changes at chosen minutes to
 * pin down when a channel that comes and goes is held back.
 */
#include "alerts/limit_alerts.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "decoder/log_loader.h"
#include "limits/limits_check.h"
#include "support/kiss_log_builder.h"

namespace zarvo {
namespace {

using namespace std::chrono_literals;
using testing::KissLogBuilder;

constexpr int kBattVoltage = 3;

// Limits on the battery channel alone; `persistence` is passed through to the channel's limits.
HealthLimits BatteryLimits(int persistence) {
  HealthLimits limits;
  limits.channels[kBattVoltage] = {
      .red_low = 6.01, .yellow_low = 6.30, .yellow_high = 8.00, .persistence = persistence};
  return limits;
}

std::array<int, kPayloadByteCount> Battery(int byte) {
  std::array<int, kPayloadByteCount> bytes{};
  // payload_byte counts from 1, the array from 0.
  bytes[kChannels[kBattVoltage].payload_byte - 1] = byte;
  return bytes;
}

// Battery bytes: 150 shows 6.49 (ok), 145 6.27 (yellow), 138 5.97 (red).
constexpr int kOk = 150;
constexpr int kYellow = 145;
constexpr int kRed = 138;

// The channel's state at each frame as the check's lines tell it (no line:
// within limits), reduced to its changes: "frame state".
std::vector<std::string> ChangesOfTheCheck(const HealthLimits& limits, const std::string& path) {
  std::ostringstream out;
  const std::vector<std::string> paths = {path};
  const CheckResult result = CheckLogs(limits, paths, CheckFormat::kTsv, out);
  std::map<long long, std::string> states;
  std::istringstream lines(out.str());
  for (std::string line; std::getline(lines, line);) {
    std::vector<std::string> fields;
    std::istringstream split(line);
    for (std::string field; std::getline(split, field, '\t');) fields.push_back(field);
    // The first field is the frame number and the fifth the state; a later line for the same frame
    // replaces an earlier one.
    states[std::stoll(fields[0])] = fields[4];
  }
  std::vector<std::string> changes;
  // Starting from ok, a log that begins within limits gives no change at its first frame.
  std::string last = "ok";
  for (long long frame = 1; frame <= result.frames; ++frame) {
    const auto found = states.find(frame);
    const std::string state = found == states.end() ? "ok" : found->second;
    if (state != last) changes.push_back(std::to_string(frame) + " " + state);
    last = state;
  }
  return changes;
}

// The alerts live reception gives for the same log, frame by frame through
// the load path and the session's watch: "frame state".
std::vector<std::string> AlertsOfTheLog(const HealthLimits& limits, const std::string& path) {
  LimitWatch watch(limits);
  LimitAlerts alerts(limits, "N0CALL");
  FrameTable table;
  LogLoader loader(table);
  loader.StartLoad();
  long long frame = 0;
  std::vector<std::string> got;
  loader.ReadKissFile(path, [&](const TelemetryOutcome& outcome) {
    ++frame;
    for (const LimitChange& change : watch.Push(outcome.payload_text)) {
      const auto event = alerts.Of(change, *StampUtc(outcome.stamp), "text");
      // No event means the change was held back.
      if (!event) continue;
      const std::string state = std::string(LimitStateName(event->limit->state));
      // The event's "normal" is written as "ok", as the check's reduction writes it.
      got.push_back(std::to_string(frame) + " " + (state == "normal" ? "ok" : state));
      EXPECT_EQ(event->utc, *StampUtc(outcome.stamp));
    }
  });
  return got;
}

// With changes far enough apart for the no-flood rule to hold none back,
// every change the check shows is told, at the same frame, after the
// persistence, and a return within limits at once.
TEST(LimitAlerts, TellTheChangesTheCheckShows) {
  const testing::TempFolder folder;
  const std::string path = (folder / "pass.kss").string();
  KissLogBuilder log;
  int minute = 0;
  // One frame per minute by the stamps, from 00:00.
  const auto frames = [&](int count, int byte) {
    for (int i = 0; i < count; ++i, ++minute) {
      char stamp[32];
      std::snprintf(stamp, sizeof stamp, "2026-12-13 %02d:%02d:00", minute / 60, minute % 60);
      log.Stamp(stamp).Telemetry(Battery(byte));
    }
  };
  frames(3, kOk);
  frames(1, kRed);  // one frame: the persistence of 2 keeps it back
  // Fifteen minutes within limits between the episodes.
  frames(15, kOk);
  frames(4, kYellow);
  frames(3, kRed);
  frames(15, kOk);
  frames(3, kRed);
  frames(15, kYellow);
  frames(2, kOk);
  log.WriteTo(path);

  // With persistence 1 the single red frame is told; with 2 it is not, and the check must agree in
  // both cases.
  for (const int persistence : {1, 2}) {
    const HealthLimits limits = BatteryLimits(persistence);
    const std::vector<std::string> check = ChangesOfTheCheck(limits, path);
    // Keeps the comparison from passing on a log that shows hardly any changes.
    EXPECT_GE(check.size(), 6u) << persistence;
    EXPECT_EQ(AlertsOfTheLog(limits, path), check) << "persistence " << persistence;
  }
}

TEST(LimitAlerts, HoldBackAChannelThatComesAndGoes) {
  const HealthLimits limits = BatteryLimits(1);
  struct Step {
    int minute;  // of the frame's stamp
    LimitState from;
    LimitState to;
    bool told;
  };
  using enum LimitState;
  struct Case {
    const char* name;
    std::vector<Step> steps;
  };
  const Case cases[] = {
      {"yellow again within 10 min: held back, and its end too",
       {{0, kNormal, kYellow, true},
        {2, kYellow, kNormal, true},
        {5, kNormal, kYellow, false},
        {6, kYellow, kNormal, false},
        {11, kNormal, kYellow, false},  // yellow was left at 6
        {12, kYellow, kNormal, false}}},
      {"yellow again after 10 min by the stamps",
       {{0, kNormal, kYellow, true}, {2, kYellow, kNormal, true}, {12, kNormal, kYellow, true}}},
      {"worse than anything told lately is told",
       {{0, kNormal, kYellow, true},
        {1, kYellow, kNormal, true},
        {2, kNormal, kYellow, false},
        {3, kYellow, kRed, true},
        {4, kRed, kYellow, false},
        {5, kYellow, kRed, false},
        {6, kRed, kNormal, true}}},
      {"back within limits after red is always told",
       {{0, kNormal, kRed, true},
        {1, kRed, kNormal, true},
        {2, kNormal, kRed, false},
        {3, kRed, kYellow, true},
        {4, kYellow, kNormal, true}}},
  };
  const UtcSeconds start = *ParseUtcArgument("2026-12-13T06:00:00Z");
  for (const Case& row : cases) {
    LimitAlerts alerts(limits, "N0CALL");
    for (const Step& step : row.steps) {
      const LimitChange change{.channel = kBattVoltage,
                               .from = step.from,
                               .check = {step.to, LimitKey::kNone},
                               .value = 6};
      // An event is returned only when the change is told.
      const bool told =
          alerts.Of(change, start + std::chrono::minutes(step.minute), "text").has_value();
      EXPECT_EQ(told, step.told) << row.name << ", minute " << step.minute;
    }
  }
}

}  // namespace
}  // namespace zarvo
