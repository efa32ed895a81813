#pragma once

#include <array>
#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "alerts/alert_event.h"
#include "share/station_settings.h"

namespace zarvo {

// The [alerts] section of station.ini, read for use.
struct AlertSettings {
  std::array<bool, std::size(kAlertKinds)> events{};  // by AlertKind
  bool desktop = true;
  std::string command;  // the absolute path of one program; "": none
  std::string webhook;  // an http:// or https:// address; "": none
  std::chrono::seconds aos_lead{0};
  double min_elevation_deg = 10;
  std::chrono::seconds silence{30 * 60};
  std::string station;  // the callsign

  bool Wants(AlertKind kind) const {
    const auto index = static_cast<std::size_t>(kind);
    return index < events.size() && events[index];
  }
};

struct AlertSettingsRead {
  AlertSettings settings;
  // One sentence for each setting that cannot be used, which is then left
  // out ("the alert event \"los2\" is not one of ..."); never the web
  // hook's address, which may hold a token: only its host.
  std::vector<std::string> problems;
};

AlertSettingsRead ReadAlertSettings(const StationSettings& station);

// The host of an address, which alone is shown of a web hook:
// "hooks.example.org" of "https://hooks.example.org/T0KEN?x=1"; "" for none.
std::string UrlHost(std::string_view url);

}  // namespace zarvo
