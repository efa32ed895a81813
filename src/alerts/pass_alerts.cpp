/*
 * Turns predicted passes into begin, end and missed-pass events as the polled clock reaches them.
 * Poll first calls Predict, which adds passes to the watch list whenever less than half a day of
 * prediction remains. FrameReceived marks each watched pass whose window holds a frame's time as
 * heard. Poll then tells what fell due and drops the ended passes. predicted_to_ starts at the
 * watch's start, so the first poll predicts from there.
 */
#include "alerts/pass_alerts.h"

#include <algorithm>
#include <array>
#include <charconv>

namespace zarvo {
namespace {

// Passes are looked up a day ahead, and again when half of it is gone.
constexpr std::chrono::hours kPredictionSpan{24};

std::string TimeOfDay(UtcSeconds time) { return UtcStampText(time).substr(11); }

// Fixed notation with one decimal place: 37 gives "37.0°".
std::string Degrees(double degrees) {
  std::array<char, 32> text{};
  return std::string(
             text.data(),
             std::to_chars(text.begin(), text.end(), degrees, std::chars_format::fixed, 1).ptr) +
         "°";
}

}  // namespace

PassAlerts::PassAlerts(PassPrediction predict, Settings settings, UtcSeconds start)
    : predict_(std::move(predict)),
      settings_(std::move(settings)),
      start_(start),
      predicted_to_(start) {}

void PassAlerts::Predict(UtcSeconds now) {
  // Example: after a look-up at 00:00, predicted_to_ is 24:00. At 11:59 the sum 23:59 is still
  // before it, so nothing is done. At 12:00 the span 24:00 to 36:00 is predicted.
  if (now + kPredictionSpan / 2 < predicted_to_) return;
  const UtcSeconds to = now + kPredictionSpan;
  // Asks only from predicted_to_ on, so no span is predicted twice, but a pass under way at
  // predicted_to_ can come back, hence the AOS check below.
  for (const SatellitePass& pass : predict_(predicted_to_, to)) {
    // A pass that straddles the last look-up is known already.
    const bool known = std::ranges::any_of(
        passes_, [&](const Watched& watched) { return watched.pass.aos == pass.aos; });
    // Passes that ended before the watch started are never kept.
    if (!known && pass.los >= start_) passes_.push_back({.pass = pass});
  }
  predicted_to_ = to;
}

void PassAlerts::FrameReceived(UtcSeconds at) {
  for (Watched& watched : passes_) {
    // Both ends inclusive: a frame stamped exactly at AOS or LOS hears the pass.
    if (watched.pass.aos <= at && at <= watched.pass.los) watched.heard = true;
  }
}

AlertEvent PassAlerts::Event(AlertKind kind, const SatellitePass& pass, std::string text,
                             UtcSeconds now) const {
  return {.kind = kind,
          .text = std::move(text),
          .utc = now,
          .station = settings_.station,
          .limit = std::nullopt,
          .pass = PassAlertValues{pass.aos, pass.los, pass.max_elevation_deg}};
}

std::vector<AlertEvent> PassAlerts::Poll(UtcSeconds now) {
  Predict(now);
  std::vector<AlertEvent> events;
  for (Watched& watched : passes_) {
    const SatellitePass& pass = watched.pass;
    const std::string span = TimeOfDay(pass.aos) + " to " + TimeOfDay(pass.los) + " UTC, highest " +
                             Degrees(pass.max_elevation_deg);
    // Example: AOS 12:00 with a 2 min lead is told from 11:58 on, once. A pass already under way
    // at the start is never announced.
    if (!watched.aos_told && pass.aos >= start_ && now >= pass.aos - settings_.aos_lead) {
      watched.aos_told = true;
      events.push_back(Event(AlertKind::kAos, pass, "pass begins: " + span, now));
    }
    // Passes still under way stay for later polls. An ended one is told here, and erased below so
    // that it is told only once.
    if (now < pass.los) continue;
    events.push_back(Event(AlertKind::kLos, pass, "pass ended: " + span, now));
    if (!watched.heard && pass.aos >= start_ &&
        pass.max_elevation_deg >= settings_.min_elevation_deg) {
      events.push_back(
          Event(AlertKind::kMissedPass, pass, "pass missed, no frame received: " + span, now));
    }
  }
  std::erase_if(passes_, [now](const Watched& watched) { return now >= watched.pass.los; });
  return events;
}

}  // namespace zarvo
