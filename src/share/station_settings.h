#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "decoder/file_error.h"

namespace zarvo {

// Where the station is, in decimal degrees: north and east positive.
struct StationPosition {
  double latitude = 0;
  double longitude = 0;
};

// The station and where it shares its frames: station.ini, one plain file
// for the window and zarvo-decode alike.
//
//   [station]  callsign, latitude, longitude (or locator = JN49fr), altitude
//   [sids]     enabled, url, norad_id
//   [influx]   enabled, url, database, user, password
//   [orbit]    norad_id, elements_url
//   [listen]   tnc (HOST:PORT) or serial (DEVICE:SPEED), record_dir
//   [alerts]   events, desktop, command, webhook, aos_lead_minutes,
//              min_elevation, silence_minutes
//
// Nothing is shared unless a destination is enabled and has an address:
// there is no default server. The password is never printed, logged or shown.
struct StationSettings {
  std::string callsign;
  std::optional<double> latitude;
  std::optional<double> longitude;
  std::string locator;  // Maidenhead; used where latitude and longitude are not given
  // Metres above the WGS-84 ellipsoid; none: 0.
  std::optional<double> altitude;

  struct Sids {
    bool enabled = false;
    std::string url;
    std::string norad_id;

    bool operator==(const Sids&) const = default;
  } sids;

  struct Influx {
    bool enabled = false;
    std::string url = "http://127.0.0.1:8086";
    std::string database = "zarvo";
    std::string user;
    std::string password;

    bool operator==(const Influx&) const = default;
  } influx;

  // The satellite whose orbit is computed (default: the SiDS NORAD ID) and
  // where `zarvo-decode orbit update` fetches its element sets.
  struct Orbit {
    std::string norad_id;
    std::string elements_url;

    bool operator==(const Orbit&) const = default;
  } orbit;

  // What `zarvo-decode station` listens to, and where it records a log per UTC day.
  struct Listen {
    std::string tnc;
    std::string serial;
    std::string record_dir;

    bool operator==(const Listen&) const = default;
  } listen;

  // Which events are told, and where: the window's desktop notifications, a
  // program started with the event in its environment, a web hook. The
  // web hook's address may hold a token: it is never printed or shown.
  struct Alerts {
    std::string events = "limit, missed_pass, silence, sharing";
    bool desktop = true;
    std::string command;
    std::string webhook;
    std::optional<double> aos_lead_minutes;  // none: 0
    std::optional<double> min_elevation;     // degrees; none: 10
    std::optional<double> silence_minutes;   // none: 30

    bool operator==(const Alerts&) const = default;
  } alerts;

  bool operator==(const StationSettings&) const = default;
};

// $XDG_CONFIG_HOME/zarvo/station.ini (else ~/.config/zarvo/station.ini);
// "" when neither names a folder.
std::string DefaultStationSettingsPath();

struct StationSettingsRead {
  StationSettings settings;  // the defaults when there is an error
  // "PATH line N: REASON" for what the program does not take, "PATH could
  // not be read: REASON" for a file that cannot be read.
  std::optional<std::string> error;
  // A section or key this version does not know, as a newer one may write
  // (told once each, a whole section once): ignored, and kept in the file
  // when the settings are written.
  std::vector<std::string> notes = {};
};

// What a missing file means: the default file need not exist, one the user
// names (--config FILE) must.
enum class MissingStationSettings { kDefaults, kError };

StationSettingsRead ReadStationSettings(
    const std::string& path, MissingStationSettings missing = MissingStationSettings::kDefaults);
StationSettingsRead ParseStationSettings(std::string_view text, std::string_view path);

// The text WriteStationSettings writes: every key in its place.
std::string StationIniText(StationSettings settings);

// Writes the whole file, replacing what was there in one step; the file is
// made readable by its owner alone (0600), since it may hold a password.
// Sections and keys of the file there that this version does not know stay.
std::optional<FileError> WriteStationSettings(const std::string& path,
                                              const StationSettings& settings);

// The station's position: latitude and longitude where both are given,
// else the centre of the locator's square; nullopt when neither tells.
std::optional<StationPosition> PositionOf(const StationSettings& settings);
// A Maidenhead locator of 2, 4, 6 or 8 characters, either case.
std::optional<StationPosition> LocatorPosition(std::string_view locator);

// Why the settings cannot be used: a text that station.ini cannot keep as
// it is (a line break, a blank at either end, a ";" after a blank), and, for
// the enabled destinations, what they lack ("the callsign is not set",
// "latitude 91 is not between -90 and 90", "the SiDS url \"x\" is not an
// http:// or https:// address"), one sentence each; empty when they can.
// Never quotes the password.
std::vector<std::string> SharingProblems(const StationSettings& settings);

}  // namespace zarvo
