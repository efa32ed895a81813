#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "decoder/utc_time.h"
#include "limits/health_limits.h"

namespace zarvo {

// kTest is no event a station asks for: "Send a test alert" sends it.
enum class AlertKind { kLimit, kAos, kLos, kMissedPass, kSilence, kSharing, kTest };

inline constexpr AlertKind kAlertKinds[] = {AlertKind::kLimit,   AlertKind::kAos,
                                            AlertKind::kLos,     AlertKind::kMissedPass,
                                            AlertKind::kSilence, AlertKind::kSharing};

// "limit", "aos", "los", "missed_pass", "silence", "sharing" (and "test"):
// as station.ini and the command's ZARVO_EVENT name them.
std::string_view AlertKindName(AlertKind kind);
std::optional<AlertKind> AlertKindNamed(std::string_view name);

// A channel's change of state, in the words the check prints.
struct LimitAlertValues {
  int channel = 0;
  LimitState state = LimitState::kNormal;
  std::string value;     // as the grid shows it, with "."
  std::string limit;     // as the check prints it; "" when back within limits
  int frame_number = 0;  // in the live load, where the window shows it; 0: not kept
};

struct PassAlertValues {
  UtcSeconds aos;
  UtcSeconds los;
  double max_elevation_deg = 0;
};

// One thing the operator should hear of.
struct AlertEvent {
  AlertKind kind = AlertKind::kLimit;
  std::string text;  // the sentence the status line shows
  UtcSeconds utc;    // the frame's reception for a limit, the event's time otherwise
  std::string station;
  std::optional<LimitAlertValues> limit;
  std::optional<PassAlertValues> pass;
  // What was told before is over: the source is heard again after a silence.
  bool ended = false;

  // Whether it calls for the operator now: red, or a silence that began.
  bool Critical() const;
};

// The event as a program's environment: ZARVO_EVENT, ZARVO_TEXT, ZARVO_UTC,
// ZARVO_STATION, and ZARVO_CHANNEL, ZARVO_STATE, ZARVO_VALUE, ZARVO_UNIT,
// ZARVO_LIMIT for a limit, ZARVO_AOS, ZARVO_LOS, ZARVO_MAX_ELEVATION for a pass.
std::vector<std::pair<std::string, std::string>> AlertEnvironment(const AlertEvent& event);

// The event as one JSON object with the same values under lower-case names
// without the prefix; a value is a number as the check writes it, or a
// string for a channel shown as words; max_elevation a number.
std::string AlertJson(const AlertEvent& event);

}  // namespace zarvo
