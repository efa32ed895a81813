/*
 * Turns an AlertEvent into what alert receivers get: a list of ZARVO_* name and value pairs for a
 * program's environment, and one JSON object for a web hook. Both start with the kind's name, the
 * text, the ISO UTC time and the station. Channel values follow when `limit` is set, and pass
 * times when `pass` is set, in the same order in both. Kind names come from a table indexed by the
 * enum's value. AlertKindNamed searches them only over kAlertKinds, so "test" is written out but
 * never read back.
 */
#include "alerts/alert_event.h"

#include <array>
#include <charconv>

#include "decoder/channel_table.h"
#include "decoder/display_format.h"
#include "decoder/line_fields.h"

namespace zarvo {
namespace {

// Indexed by AlertKind's underlying value, so the order must follow the enum's declaration; the
// seventh entry is kTest's.
constexpr std::array<std::string_view, 7> kKindNames = {"limit",   "aos",     "los", "missed_pass",
                                                        "silence", "sharing", "test"};

// Degrees to a tenth, which is all a pass prediction is good for.
std::string ElevationText(double degrees) {
  // One decimal in fixed form, so 12.34 becomes "12.3"; to_chars's returned pointer marks where
  // the text ends.
  std::array<char, 32> text{};
  return {text.data(),
          std::to_chars(text.begin(), text.end(), degrees, std::chars_format::fixed, 1).ptr};
}

// A channel back to normal is written "ok" rather than under its state's own name.
std::string_view StateWord(LimitState state) {
  return state == LimitState::kNormal ? "ok" : LimitStateName(state);
}

}  // namespace

std::string_view AlertKindName(AlertKind kind) { return kKindNames[static_cast<int>(kind)]; }

// An exact, case-sensitive match over kAlertKinds only, so "test" or "AOS" gives nullopt.
std::optional<AlertKind> AlertKindNamed(std::string_view name) {
  for (const AlertKind kind : kAlertKinds) {
    if (AlertKindName(kind) == name) return kind;
  }
  return std::nullopt;
}

// The kind is not checked for the red case: any event whose limit is red counts. A silence counts
// only while it has not ended.
bool AlertEvent::Critical() const {
  return (kind == AlertKind::kSilence && !ended) || (limit && limit->state == LimitState::kRed);
}

std::vector<std::pair<std::string, std::string>> AlertEnvironment(const AlertEvent& event) {
  // These four are present for every event, even when the text or the station is empty.
  std::vector<std::pair<std::string, std::string>> values = {
      {"ZARVO_EVENT", std::string(AlertKindName(event.kind))},
      {"ZARVO_TEXT", event.text},
      {"ZARVO_UTC", UtcIsoText(event.utc)},
      {"ZARVO_STATION", event.station},
  };
  if (event.limit) {
    const LimitAlertValues& limit = *event.limit;
    // `limit.channel` must be a valid index into kChannels; it is used unchecked for both the name
    // and the unit.
    values.insert(values.end(), {
                                    {"ZARVO_CHANNEL", std::string(kChannels[limit.channel].name)},
                                    {"ZARVO_STATE", std::string(StateWord(limit.state))},
                                    {"ZARVO_VALUE", limit.value},
                                    {"ZARVO_UNIT", std::string(kChannels[limit.channel].unit)},
                                    {"ZARVO_LIMIT", limit.limit},
                                });
  }
  if (event.pass) {
    values.insert(values.end(),
                  {
                      {"ZARVO_AOS", UtcIsoText(event.pass->aos)},
                      {"ZARVO_LOS", UtcIsoText(event.pass->los)},
                      {"ZARVO_MAX_ELEVATION", ElevationText(event.pass->max_elevation_deg)},
                  });
  }
  return values;
}

std::string AlertJson(const AlertEvent& event) {
  std::string json;
  // The first call opens the object with {" and later calls with a comma. Names go in unescaped,
  // so only plain literals are passed; values are escaped by AppendJsonString.
  const auto add = [&json](std::string_view name, std::string_view text) {
    json.append(json.empty() ? "{\"" : ",\"").append(name).append("\":");
    AppendJsonString(text, json);
  };
  add("event", AlertKindName(event.kind));
  add("text", event.text);
  add("utc", UtcIsoText(event.utc));
  add("station", event.station);
  if (event.limit) {
    const LimitAlertValues& limit = *event.limit;
    add("channel", kChannels[limit.channel].name);
    add("state", StateWord(limit.state));
    // For a channel shown as a number, the grid text goes in bare, so it must already read as a
    // JSON number, which its "." decimal point allows. Word-shown channels are quoted.
    if (ShowsNumber(kChannels[limit.channel].display)) {
      json.append(",\"value\":").append(limit.value);
    } else {
      add("value", limit.value);
    }
    add("unit", kChannels[limit.channel].unit);
    add("limit", limit.limit);
  }
  if (event.pass) {
    add("aos", UtcIsoText(event.pass->aos));
    add("los", UtcIsoText(event.pass->los));
    json.append(",\"max_elevation\":").append(ElevationText(event.pass->max_elevation_deg));
  }
  // The object is never empty at this point, because "event" is always added first.
  return json + "}";
}

}  // namespace zarvo
