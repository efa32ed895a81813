/*
 * Checks how the [alerts] part of the station settings is read into alert settings: the defaults
 * when nothing is given, the given values taken over, and each value that cannot be used left out
 * with a problem told for it. UrlHost is checked on its own, since notes name a web hook only by
 * its host.
 */
#include "alerts/alert_settings.h"

#include <gtest/gtest.h>

namespace zarvo {
namespace {

using namespace std::chrono_literals;

// The wanted kinds in the order of kAlertKinds, so comparisons do not depend on the order they
// were listed in.
std::vector<AlertKind> Wanted(const AlertSettings& settings) {
  std::vector<AlertKind> kinds;
  for (const AlertKind kind : kAlertKinds) {
    if (settings.Wants(kind)) kinds.push_back(kind);
  }
  return kinds;
}

TEST(ReadAlertSettings, DefaultsAndWhatIsGiven) {
  StationSettings station;
  station.callsign = "N0CALL";
  const AlertSettingsRead defaults = ReadAlertSettings(station);
  EXPECT_EQ(defaults.problems, std::vector<std::string>{});
  EXPECT_EQ(Wanted(defaults.settings), (std::vector{AlertKind::kLimit, AlertKind::kMissedPass,
                                                    AlertKind::kSilence, AlertKind::kSharing}));
  EXPECT_TRUE(defaults.settings.desktop);
  EXPECT_EQ(defaults.settings.aos_lead, 0s);
  EXPECT_EQ(defaults.settings.min_elevation_deg, 10);
  EXPECT_EQ(defaults.settings.silence, 30min);
  EXPECT_EQ(defaults.settings.station, "N0CALL");

  // Spaces around names and a trailing comma are accepted. An AOS lead of 2.5 minutes is expected
  // to read as 150 s, a minimum elevation of 25 degrees, and a silence of 90 minutes.
  station.alerts = {"aos,los , missed_pass,",
                    false,
                    "/usr/local/bin/page-me",
                    "https://hooks.example/t0ken",
                    2.5,
                    25,
                    90};
  const AlertSettingsRead given = ReadAlertSettings(station);
  EXPECT_EQ(given.problems, std::vector<std::string>{});
  EXPECT_EQ(Wanted(given.settings),
            (std::vector{AlertKind::kAos, AlertKind::kLos, AlertKind::kMissedPass}));
  EXPECT_FALSE(given.settings.desktop);
  EXPECT_EQ(given.settings.command, "/usr/local/bin/page-me");
  EXPECT_EQ(given.settings.webhook, "https://hooks.example/t0ken");
  EXPECT_EQ(given.settings.aos_lead, 150s);
  EXPECT_EQ(given.settings.min_elevation_deg, 25);
  EXPECT_EQ(given.settings.silence, 90min);
}

// What cannot be used is left out and told, the web hook's address never
// quoted: it may hold a token.
TEST(ReadAlertSettings, TellsWhatCannotBeUsed) {
  StationSettings station;
  // An unknown event name, a relative command, a web hook without a scheme, and a lead, elevation
  // and silence each out of range.
  station.alerts = {"limit, lost, silence", true, "page-me", "hooks.example/s3cret", -1, 95, 1e9};
  const AlertSettingsRead read = ReadAlertSettings(station);
  // One problem for each bad value, and the web hook is described without its address.
  EXPECT_EQ(read.problems,
            (std::vector<std::string>{
                "the alert event \"lost\" is not one of limit, aos, los, missed_pass, silence, "
                "sharing: it is left out",
                "the alert command \"page-me\" is not the absolute path of a program: no command "
                "is run",
                "the alert web hook is not an http:// or https:// address: nothing is posted",
                "aos_lead_minutes in [alerts] is not between 0 and 10080 (a week): 0 is taken",
                "silence_minutes in [alerts] is not between 0 and 10080 (a week): 30 is taken",
                "min_elevation in [alerts] is not between 0 and 90: 10 is taken",
            }));
  // The unknown name is dropped and the known names around it are kept.
  EXPECT_EQ(Wanted(read.settings), (std::vector{AlertKind::kLimit, AlertKind::kSilence}));
  EXPECT_EQ(read.settings.command, "");
  EXPECT_EQ(read.settings.webhook, "");
  EXPECT_EQ(read.settings.silence, 30min);
}

TEST(UrlHost, OnlyTheHost) {
  // The port, path, query, user part and fragment are all dropped; the brackets of an IPv6 host
  // stay; text that is no address gives an empty host.
  const std::pair<const char*, const char*> cases[] = {
      {"https://hooks.example.org/T0KEN?x=1", "hooks.example.org"},
      {"http://127.0.0.1:8080/hook", "127.0.0.1"},
      {"https://user:pw@ntfy.example#frag", "ntfy.example"},
      {"http://[::1]:9/x", "[::1]"},
      {"no address", ""},
  };
  for (const auto& [url, want] : cases) EXPECT_EQ(UrlHost(url), want) << url;
}

}  // namespace
}  // namespace zarvo
