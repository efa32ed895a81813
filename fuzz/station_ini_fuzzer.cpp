// Any bytes as station.ini. Whatever is taken is either written back in a
// form that reads as the same settings (a password or address is never cut
// short by a write), or told as a text station.ini cannot keep. No text for
// the user holds the password.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "share/station_settings.h"

namespace {

void Fail(const char* what, const std::string& text) {
  std::fprintf(stderr, "station_ini_fuzzer: %s\n%s\n", what, text.c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const zarvo::StationSettingsRead read = zarvo::ParseStationSettings(text, "station.ini");
  if (read.error) return 0;

  const std::vector<std::string> problems = zarvo::SharingProblems(read.settings);
  const bool keepable = std::none_of(problems.begin(), problems.end(), [](const std::string& p) {
    return p.find("cannot be kept in station.ini") != std::string::npos;
  });
  const std::string& password = read.settings.influx.password;
  for (const std::string& problem : problems) {
    if (password.size() >= 4 && password.find('*') == std::string::npos &&
        problem.find(password) != std::string::npos) {
      Fail("a problem tells the password", problem);
    }
  }
  (void)zarvo::PositionOf(read.settings);
  if (!keepable) return 0;

  const std::string written = zarvo::StationIniText(read.settings);
  const zarvo::StationSettingsRead again = zarvo::ParseStationSettings(written, "station.ini");
  if (again.error) Fail(again.error->c_str(), written);
  if (zarvo::StationIniText(again.settings) != written) Fail("a value changed on its way", written);
  const auto& [sids, influx] = std::pair(again.settings.sids, again.settings.influx);
  if (influx.password != read.settings.influx.password || influx.url != read.settings.influx.url ||
      sids.url != read.settings.sids.url || again.settings.callsign != read.settings.callsign) {
    Fail("a text changed on its way", written);
  }
  return 0;
}
