#include "alerts/alert_settings.h"

#include <cmath>

#include "decoder/ascii_case.h"

namespace zarvo {
namespace {

// Only spaces and tabs are trimmed, not other white space.
std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// Follows kAlertKinds, so the list offered in a problem leaves "test" out.
std::string KindList() {
  std::string list;
  for (const AlertKind kind : kAlertKinds) {
    if (!list.empty()) list += ", ";
    list += AlertKindName(kind);
  }
  return list;
}

// substr clamps to the text's length, so a short input like "http" just compares unequal rather
// than throwing.
bool IsWebAddress(std::string_view url) {
  return EqualsIgnoringAsciiCase(url.substr(0, 7), "http://") ||
         EqualsIgnoringAsciiCase(url.substr(0, 8), "https://");
}

// Minutes as given, or the default; a negative or absurd number is a problem.
std::chrono::seconds Minutes(std::optional<double> given, double fallback, std::string_view key,
                             std::vector<std::string>& problems) {
  // The fallbacks passed (0 and 30) lie within the range, so only a given value can fail. The
  // upper bound is 7*24*60 = 10080. Example: 1.5 minutes becomes llround(90.0) = 90 s.
  const double minutes = given.value_or(fallback);
  if (!std::isfinite(minutes) || minutes < 0 || minutes > 7 * 24 * 60) {
    problems.push_back(std::string(key) + " in [alerts] is not between 0 and 10080 (a week): " +
                       std::to_string(static_cast<long long>(fallback)) + " is taken");
    return std::chrono::seconds(static_cast<long long>(fallback * 60));
  }
  return std::chrono::seconds(std::llround(minutes * 60));
}

}  // namespace

std::string UrlHost(std::string_view url) {
  const std::size_t scheme = url.find("://");
  if (scheme == std::string_view::npos) return {};
  std::string_view authority = url.substr(scheme + 3);
  authority = authority.substr(0, authority.find_first_of("/?#"));
  if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos) {
    authority.remove_prefix(at + 1);
  }
  // With no ']', find gives npos, which wraps to 0 when one is added, so the host comes out empty
  // and the web hook is refused.
  if (authority.starts_with('[')) return std::string(authority.substr(0, authority.find(']') + 1));
  return std::string(authority.substr(0, authority.find(':')));
}

AlertSettingsRead ReadAlertSettings(const StationSettings& station) {
  const StationSettings::Alerts& given = station.alerts;
  AlertSettingsRead read;
  AlertSettings& settings = read.settings;
  settings.station = station.callsign;
  settings.desktop = given.desktop;
  std::string_view events = given.events;
  // A missing comma takes the whole rest and empties `events`. So "aos, ,los" gives aos and los; a
  // repeated name just sets its flag again.
  while (!events.empty()) {
    const std::size_t comma = events.find(',');
    const std::string_view name = Trimmed(events.substr(0, comma));
    events = comma == std::string_view::npos ? std::string_view() : events.substr(comma + 1);
    if (name.empty()) continue;
    if (const auto kind = AlertKindNamed(name)) {
      // A kind from AlertKindNamed is always in kAlertKinds, so its index fits `events`, which has
      // one entry per kAlertKinds member.
      settings.events[static_cast<int>(*kind)] = true;
    } else {
      read.problems.push_back("the alert event \"" + std::string(name) + "\" is not one of " +
                              KindList() + ": it is left out");
    }
  }
  // Started without a shell, and without a search of PATH, which a service
  // sets otherwise than a login.
  if (!given.command.empty()) {
    // Only the leading '/' is checked; a bare program name is refused rather than looked up.
    if (given.command.front() == '/') {
      settings.command = given.command;
    } else {
      read.problems.push_back("the alert command \"" + given.command +
                              "\" is not the absolute path of a program: no command is run");
    }
  }
  if (!given.webhook.empty()) {
    if (IsWebAddress(given.webhook) && !UrlHost(given.webhook).empty()) {
      settings.webhook = given.webhook;
    } else {
      read.problems.push_back(
          "the alert web hook is not an http:// or https:// address: nothing is posted");
    }
  }
  // The lead before AOS defaults to none; silence defaults to 30 minutes.
  settings.aos_lead = Minutes(given.aos_lead_minutes, 0, "aos_lead_minutes", read.problems);
  settings.silence = Minutes(given.silence_minutes, 30, "silence_minutes", read.problems);
  settings.min_elevation_deg = given.min_elevation.value_or(10);
  // NaN, infinities and values outside 0 to 90 degrees all fall back to 10.
  if (!std::isfinite(settings.min_elevation_deg) || settings.min_elevation_deg < 0 ||
      settings.min_elevation_deg > 90) {
    read.problems.push_back("min_elevation in [alerts] is not between 0 and 90: 10 is taken");
    settings.min_elevation_deg = 10;
  }
  return read;
}

}  // namespace zarvo
