#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "share/http_client.h"
#include "share/station_settings.h"

namespace zarvo {

// What "Test connection" found for one enabled destination.
struct ConnectionCheck {
  std::string destination;  // "SiDS" or "InfluxDB"; "" for a problem of the settings
  bool ok = false;
  std::string text;  // one sentence for the user; never holds the password
};

// Asks each enabled destination whether it is there, sending no frame:
// InfluxDB's /ping (204, and with the user and password given, a /query of
// SHOW DATABASES that must list the database), and any HTTP answer from the
// SiDS address to a GET. Settings with SharingProblems are not tried: their
// problems come back instead, as does the news that no destination is enabled.
std::vector<ConnectionCheck> CheckConnections(const StationSettings& settings, HttpClient& client);

// Why `url` gave no answer, in plain words with what to check.
std::string UnreachableText(const HttpAnswer& answer, std::string_view url);

// A GET as the checks send it, with the time the user waits at most.
HttpRequest ConnectionCheckGet(std::string url);

}  // namespace zarvo
