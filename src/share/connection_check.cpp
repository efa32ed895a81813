#include "share/connection_check.h"

#include <chrono>

#include "share/destination.h"
#include "share/hidden_password.h"

namespace zarvo {
namespace {

// The user waits for the answer with the dialog open.
constexpr std::chrono::seconds kCheckTimeout{10};

}  // namespace

HttpRequest ConnectionCheckGet(std::string url) {
  HttpRequest request;
  request.method = HttpRequest::Method::kGet;
  request.url = std::move(url);
  request.timeout = kCheckTimeout;
  return request;
}

std::vector<ConnectionCheck> CheckConnections(const StationSettings& settings, HttpClient& client) {
  std::vector<ConnectionCheck> checks;
  for (std::string& problem : SharingProblems(settings)) {
    checks.push_back({"", false, std::move(problem)});
  }
  if (!checks.empty()) return checks;
  if (EnabledDestinations(settings).empty()) {
    return {{"", false, "neither SiDS nor InfluxDB is enabled"}};
  }
  for (const DestinationKind& kind : DestinationKinds()) {
    if (kind.enabled(settings)) checks.push_back(kind.check(settings, client));
  }
  for (ConnectionCheck& check : checks) {
    check.text = WithoutPassword(std::move(check.text), settings.influx.password);
  }
  return checks;
}

}  // namespace zarvo
