#include "share/connection_check.h"

#include <chrono>

#include "share/hidden_password.h"

namespace zarvo {
namespace {

// The user waits for the answer with the dialog open.
constexpr std::chrono::seconds kCheckTimeout{10};

HttpRequest Get(std::string url) {
  HttpRequest request;
  request.method = HttpRequest::Method::kGet;
  request.url = std::move(url);
  request.timeout = kCheckTimeout;
  return request;
}

bool Refused(int status) { return status == 401 || status == 403; }

ConnectionCheck CheckSids(const StationSettings::Sids& sids, HttpClient& client) {
  const std::string at = "SiDS at " + sids.url;
  // Any answer will do: a GET is not what the server takes frames by.
  const HttpAnswer answer = client.Send(Get(sids.url));
  if (!answer.Answered()) return {"SiDS", false, at + " cannot be reached: " + answer.error};
  return {"SiDS", true, at + " answers (HTTP " + std::to_string(answer.status) + ")"};
}

ConnectionCheck CheckInflux(const StationSettings::Influx& influx, HttpClient& client) {
  const std::string at = "InfluxDB at " + influx.url;
  const auto told = [](bool ok, std::string text) {
    return ConnectionCheck{"InfluxDB", ok, std::move(text)};
  };
  const auto ask = [&](std::string_view path) {
    std::string url = influx.url;
    while (url.ends_with('/')) url.pop_back();
    HttpRequest request = Get(url + std::string(path));
    // A server that asks for them on /ping too gets them there as well.
    request.user = influx.user;
    request.password = influx.password;
    return client.Send(request);
  };
  const std::string refused = influx.user.empty() ? at + " asks for a user and password"
                                                  : at + " refused the user " + influx.user;

  const HttpAnswer ping = ask("/ping");
  if (!ping.Answered()) return told(false, at + " cannot be reached: " + ping.error);
  if (Refused(ping.status)) return told(false, refused);
  if (ping.status != 204) {
    return told(false, at + " answers /ping with HTTP " + std::to_string(ping.status) +
                           ", not 204: is it InfluxDB?");
  }
  if (influx.user.empty()) return told(true, at + " answers");

  const HttpAnswer databases = ask("/query?q=SHOW%20DATABASES");
  if (!databases.Answered()) return told(false, at + " cannot be reached: " + databases.error);
  if (Refused(databases.status)) return told(false, refused);
  if (databases.status != 200) {
    return told(false,
                at + " answers SHOW DATABASES with HTTP " + std::to_string(databases.status));
  }
  if (databases.body.find('"' + influx.database + '"') == std::string::npos) {
    return told(false, at + " has no database " + influx.database);
  }
  return told(true, at + " answers and has the database " + influx.database);
}

}  // namespace

std::vector<ConnectionCheck> CheckConnections(const StationSettings& settings, HttpClient& client) {
  std::vector<ConnectionCheck> checks;
  for (std::string& problem : SharingProblems(settings)) {
    checks.push_back({"", false, std::move(problem)});
  }
  if (!checks.empty()) return checks;
  if (!settings.sids.enabled && !settings.influx.enabled) {
    return {{"", false, "neither SiDS nor InfluxDB is enabled"}};
  }
  if (settings.sids.enabled) checks.push_back(CheckSids(settings.sids, client));
  if (settings.influx.enabled) checks.push_back(CheckInflux(settings.influx, client));
  for (ConnectionCheck& check : checks) {
    check.text = WithoutPassword(std::move(check.text), settings.influx.password);
  }
  return checks;
}

}  // namespace zarvo
