/*
 * Turns the station settings into one "Test connection" result per enabled destination, and turns
 * a request that got no answer into advice for the user. CheckConnections first reports any
 * SharingProblems and stops there, then reports that no destination is enabled, and only then
 * calls each enabled kind's check from the DestinationKinds table with the caller's HttpClient.
 * UnreachableText and ConnectionCheckGet are for those per-destination checks: one words a missing
 * answer, the other builds the GET they send with a ten-second limit.
 */
#include "share/connection_check.h"

#include <chrono>

#include "share/destination.h"
#include "share/hidden_password.h"

namespace zarvo {
namespace {

// The user waits for the answer with the dialog open.
constexpr std::chrono::seconds kCheckTimeout{10};

// "host port N" of an http:// or https:// address, the port given or the
// scheme's own.
std::string HostAndPort(std::string_view url) {
  const bool https = url.starts_with("https://") || url.starts_with("HTTPS://");
  if (const auto scheme = url.find("://"); scheme != std::string_view::npos) {
    url.remove_prefix(scheme + 3);
  }
  // The authority ends at the first path, query or fragment sign, and anything up to the last '@'
  // is dropped, so a user:password part and its colon are never taken for the host or the port.
  std::string_view authority = url.substr(0, url.find_first_of("/?#"));
  if (const auto at = authority.rfind('@'); at != std::string_view::npos) {
    authority.remove_prefix(at + 1);
  }
  // A colon marks a port only when no ']' follows it, so the colons inside a bracketed IPv6
  // address are not taken for one: "[::1]:8086" gives host "[::1]" and port "8086", while "[::1]"
  // alone gives host "[::1]" and port 80.
  const auto colon = authority.rfind(':');
  const bool port_given = colon != std::string_view::npos &&
                          authority.find(']', colon) == std::string_view::npos;
  const std::string_view host = port_given ? authority.substr(0, colon) : authority;
  const std::string_view port = port_given ? authority.substr(colon + 1) : (https ? "443" : "80");
  return std::string(host) + " port " + std::string(port);
}

}  // namespace

// Only a refused connection and a time-out name the host and port, and they read them from `url`,
// not from the answer; the other kinds quote the client's error text, and kOther gives that text
// bare.
std::string UnreachableText(const HttpAnswer& answer, std::string_view url) {
  switch (answer.failure) {
    case HttpFailure::kRefused:
      return "nothing answers on " + HostAndPort(url) +
             " (connection refused): is the server running, and is the port right?";
    case HttpFailure::kUnknownHost:
      return "the name in the address is not known (" + answer.error +
             "): check it for a typing error, and that this computer is on the network";
    case HttpFailure::kTimedOut:
      return "no answer from " + HostAndPort(url) + " (" + answer.error +
             "): check the address, the network and any firewall on the way";
    case HttpFailure::kSecureConnection:
      return "the secure connection failed (" + answer.error +
             "): check the server's certificate and this computer's clock, or whether the "
             "server speaks http:// rather than https://";
    case HttpFailure::kBadAddress:
      return "the address cannot be used (" + answer.error +
             "): it should read like http://host:port/path";
    case HttpFailure::kOther:
      break;
  }
  return answer.error;
}

// Only the method, address and time limit are set.
HttpRequest ConnectionCheckGet(std::string url) {
  HttpRequest request;
  request.method = HttpRequest::Method::kGet;
  request.url = std::move(url);
  request.timeout = kCheckTimeout;
  return request;
}

// A problem of the settings comes back as an entry with an empty destination and ok false, so it
// can be shown like a failed check.
std::vector<ConnectionCheck> CheckConnections(const StationSettings& settings, HttpClient& client) {
  std::vector<ConnectionCheck> checks;
  for (std::string& problem : SharingProblems(settings)) {
    checks.push_back({"", false, std::move(problem)});
  }
  // No destination is tried while any problem stands.
  if (!checks.empty()) return checks;
  if (EnabledDestinations(settings).empty()) {
    return {{"", false, "neither SiDS nor InfluxDB is enabled"}};
  }
  for (const DestinationKind& kind : DestinationKinds()) {
    if (kind.enabled(settings)) checks.push_back(kind.check(settings, client));
  }
  // The InfluxDB password is struck from every text, SiDS's included.
  for (ConnectionCheck& check : checks) {
    check.text = WithoutPassword(std::move(check.text), settings.influx.password);
  }
  return checks;
}

}  // namespace zarvo
