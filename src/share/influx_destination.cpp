/*
 * Describes the InfluxDB destination for sharing: its settings key, display name, batches of up to
 * 5000 receptions, and how a batch becomes one write request through InfluxRequest. Its connection
 * check first asks /ping, which must answer 204. Only when a user is set does it go on to run SHOW
 * DATABASES and look for the configured database in the answer. Each step ends the check early
 * with a ConnectionCheck that says what went wrong.
 */
#include "share/influx_destination.h"

#include "share/share_requests.h"

namespace zarvo {
namespace {

// 401 and 403 both mean the credentials were not accepted, so both give the same refusal text.
bool Refused(int status) { return status == 401 || status == 403; }

ConnectionCheck CheckInflux(const StationSettings& settings, HttpClient& client) {
  const StationSettings::Influx& influx = settings.influx;
  const std::string at = "InfluxDB at " + influx.url;
  const auto told = [](bool ok, std::string text) {
    return ConnectionCheck{"InfluxDB", ok, std::move(text)};
  };
  const auto ask = [&](std::string_view path) {
    std::string url = influx.url;
    while (url.ends_with('/')) url.pop_back();
    HttpRequest request = ConnectionCheckGet(url + std::string(path));
    // A server that asks for them on /ping too gets them there as well.
    request.user = influx.user;
    request.password = influx.password;
    return client.Send(request);
  };
  // With no user set, a refusal means the server wants credentials; with one, it means those
  // credentials were rejected.
  const std::string refused = influx.user.empty() ? at + " asks for a user and password"
                                                  : at + " refused the user " + influx.user;

  const HttpAnswer ping = ask("/ping");
  const auto unreachable = [&](const HttpAnswer& answer) {
    return told(false, at + " cannot be reached: " + UnreachableText(answer, influx.url));
  };
  if (!ping.Answered()) return unreachable(ping);
  if (Refused(ping.status)) return told(false, refused);
  if (ping.status != 204) {
    return told(false, at + " answers /ping with HTTP " + std::to_string(ping.status) +
                           ", not 204: is it InfluxDB?");
  }
  // Without credentials SHOW DATABASES is not tried, so reaching /ping is all that is checked.
  if (influx.user.empty()) return told(true, at + " answers");

  const HttpAnswer databases = ask("/query?q=SHOW%20DATABASES");
  if (!databases.Answered()) return unreachable(databases);
  if (Refused(databases.status)) return told(false, refused);
  if (databases.status != 200) {
    return told(false,
                at + " answers SHOW DATABASES with HTTP " + std::to_string(databases.status));
  }
  // The name is searched with quotes around it, so that a database "zar" is not found inside
  // "zarvo".
  if (databases.body.find('"' + influx.database + '"') == std::string::npos) {
    return told(false, at + " has no database " + influx.database);
  }
  return told(true, at + " answers and has the database " + influx.database);
}

}  // namespace

DestinationKind InfluxDestination() {
  // The station position is ignored here, since InfluxRequest needs only the batch and the
  // settings.
  return {
      .destination = Destination::kInflux,
      .key = "influx",
      .name = "InfluxDB",
      .batch = 5000,
      .enabled = [](const StationSettings& settings) { return settings.influx.enabled; },
      .address = [](const StationSettings& settings) -> const std::string& {
        return settings.influx.url;
      },
      .request = [](std::span<const QueuedReception> batch, const StationSettings& settings,
                    const StationPosition&) { return InfluxRequest(batch, settings); },
      .check = CheckInflux,
  };
}

}  // namespace zarvo
