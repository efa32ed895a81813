#include "share/connection_check.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace zarvo {
namespace {

constexpr const char* kSids = "https://sids.example/telemetry";
constexpr const char* kInflux = "http://influx.example:8086";
constexpr const char* kPassword = "s3cret-pw";
constexpr const char* kDatabases =
    R"({"results":[{"statement_id":0,"series":[{"name":"databases","columns":["name"],)"
    R"("values":[["_internal"],["zarvo"]]}]}]})";

HttpAnswer Status(int status, std::string body = "") {
  HttpAnswer answer;
  answer.status = status;
  answer.body = std::move(body);
  return answer;
}

HttpAnswer Unreached(std::string error, HttpFailure failure = HttpFailure::kOther) {
  HttpAnswer answer;
  answer.error = std::move(error);
  answer.failure = failure;
  return answer;
}

// Answers by URL as set; any other URL is not reached.
class FakeHttpClient : public HttpClient {
 public:
  explicit FakeHttpClient(std::map<std::string, HttpAnswer> answers)
      : answers_(std::move(answers)) {}

  HttpAnswer Send(const HttpRequest& request) override {
    requests.push_back(request);
    const auto answer = answers_.find(request.url);
    if (answer == answers_.end()) {
      return Unreached("Couldn't connect to server (Connection refused)", HttpFailure::kRefused);
    }
    return answer->second;
  }
  void Abort() override {}

  std::vector<HttpRequest> requests;

 private:
  std::map<std::string, HttpAnswer> answers_;
};

StationSettings Station() {
  StationSettings settings;
  settings.callsign = "N0CALL";
  settings.locator = "JN49fr";
  settings.sids.url = kSids;
  settings.sids.norad_id = "99999";
  settings.influx.url = kInflux;
  settings.influx.password = kPassword;
  return settings;
}

const std::string kPing = std::string(kInflux) + "/ping";
const std::string kShowDatabases = std::string(kInflux) + "/query?q=SHOW%20DATABASES";

TEST(CheckConnections, TellsWhatEachEnabledDestinationAnswered) {
  struct Case {
    const char* name;
    std::function<void(StationSettings&)> change;  // from Station(), nothing enabled
    std::map<std::string, HttpAnswer> answers;
    std::vector<ConnectionCheck> want;
  };
  const auto sids = [](StationSettings& s) { s.sids.enabled = true; };
  const auto influx = [](StationSettings& s) { s.influx.enabled = true; };
  const auto influx_user = [](StationSettings& s) {
    s.influx.enabled = true;
    s.influx.user = "station";
  };
  const std::string at = std::string("InfluxDB at ") + kInflux;
  const Case cases[] = {
      {"SiDS: any status is an answer",
       sids,
       {{kSids, Status(405)}},
       {{"SiDS", true, std::string("SiDS at ") + kSids + " answers (HTTP 405)"}}},
      {"SiDS not reached",
       sids,
       {},
       {{"SiDS", false,
         std::string("SiDS at ") + kSids +
             " cannot be reached: nothing answers on sids.example port 443 (connection refused): "
             "is the server running, and is the port right?"}}},
      {"InfluxDB without a user: the ping will do",
       influx,
       {{kPing, Status(204)}},
       {{"InfluxDB", true, at + " answers"}}},
      {"InfluxDB's url with a trailing slash",
       [](StationSettings& s) {
         s.influx.enabled = true;
         s.influx.url = std::string(kInflux) + "/";
       },
       {{kPing, Status(204)}},
       {{"InfluxDB", true, at + "/ answers"}}},
      {"InfluxDB not reached",
       influx,
       {},
       {{"InfluxDB", false,
         at + " cannot be reached: nothing answers on influx.example port 8086 (connection "
              "refused): is the server running, and is the port right?"}}},
      {"something else than InfluxDB",
       influx,
       {{kPing, Status(404)}},
       {{"InfluxDB", false, at + " answers /ping with HTTP 404, not 204: is it InfluxDB?"}}},
      {"InfluxDB wants a user",
       influx,
       {{kPing, Status(401)}},
       {{"InfluxDB", false, at + " asks for a user and password"}}},
      {"the user sees the database",
       influx_user,
       {{kPing, Status(204)}, {kShowDatabases, Status(200, kDatabases)}},
       {{"InfluxDB", true, at + " answers and has the database zarvo"}}},
      {"no such database",
       [](StationSettings& s) {
         s.influx.enabled = true;
         s.influx.user = "station";
         s.influx.database = "sat";
       },
       {{kPing, Status(204)}, {kShowDatabases, Status(200, kDatabases)}},
       {{"InfluxDB", false, at + " has no database sat"}}},
      {"the user refused",
       influx_user,
       {{kPing, Status(204)}, {kShowDatabases, Status(401)}},
       {{"InfluxDB", false, at + " refused the user station"}}},
      {"the user refused at the ping",
       influx_user,
       {{kPing, Status(403)}},
       {{"InfluxDB", false, at + " refused the user station"}}},
      {"the query fails",
       influx_user,
       {{kPing, Status(204)}, {kShowDatabases, Status(500)}},
       {{"InfluxDB", false, at + " answers SHOW DATABASES with HTTP 500"}}},
      {"both, SiDS first",
       [](StationSettings& s) { s.sids.enabled = s.influx.enabled = true; },
       {{kSids, Status(200)}, {kPing, Status(204)}},
       {{"SiDS", true, std::string("SiDS at ") + kSids + " answers (HTTP 200)"},
        {"InfluxDB", true, at + " answers"}}},
      {"settings with problems are not tried",
       [](StationSettings& s) {
         s.sids.enabled = true;
         s.callsign = "";
         s.sids.norad_id = "";
       },
       {{kSids, Status(200)}},
       {{"", false, "the callsign is not set"}, {"", false, "the SiDS NORAD ID is not set"}}},
      {"nothing enabled",
       [](StationSettings&) {},
       {{kSids, Status(200)}},
       {{"", false, "neither SiDS nor InfluxDB is enabled"}}},
  };
  for (const Case& row : cases) {
    StationSettings settings = Station();
    row.change(settings);
    FakeHttpClient client(row.answers);
    const std::vector<ConnectionCheck> got = CheckConnections(settings, client);
    ASSERT_EQ(got.size(), row.want.size()) << row.name;
    for (std::size_t n = 0; n < got.size(); ++n) {
      EXPECT_EQ(got[n].destination, row.want[n].destination) << row.name;
      EXPECT_EQ(got[n].ok, row.want[n].ok) << row.name;
      EXPECT_EQ(got[n].text, row.want[n].text) << row.name;
    }
    if (!got.empty() && got[0].destination.empty()) {
      EXPECT_TRUE(client.requests.empty()) << row.name;
    }
  }
}

TEST(UnreachableText, SaysInPlainWordsWhatToCheck) {
  struct Case {
    HttpFailure failure;
    std::string url;
    std::string want;
  };
  const Case cases[] = {
      {HttpFailure::kRefused, "http://[::1]:8086/write",
       "nothing answers on [::1] port 8086 (connection refused): is the server running, and is "
       "the port right?"},
      {HttpFailure::kRefused, "http://host.example/telemetry",
       "nothing answers on host.example port 80 (connection refused): is the server running, "
       "and is the port right?"},
      {HttpFailure::kUnknownHost, "http://hots.example:8086",
       "the name in the address is not known (curl's words): check it for a typing error, and "
       "that this computer is on the network"},
      {HttpFailure::kTimedOut, "https://host.example",
       "no answer from host.example port 443 (curl's words): check the address, the network and "
       "any firewall on the way"},
      {HttpFailure::kSecureConnection, "https://host.example",
       "the secure connection failed (curl's words): check the server's certificate and this "
       "computer's clock, or whether the server speaks http:// rather than https://"},
      {HttpFailure::kBadAddress, "htp://host.example",
       "the address cannot be used (curl's words): it should read like http://host:port/path"},
      {HttpFailure::kOther, "http://host.example", "curl's words"},
  };
  for (const Case& row : cases) {
    EXPECT_EQ(UnreachableText(Unreached("curl's words", row.failure), row.url), row.want)
        << row.url;
  }
}

TEST(CheckConnections, AsksWithGetsThatGiveUpSoonAndCredentialsOnlyInTheirFields) {
  StationSettings settings = Station();
  settings.sids.enabled = settings.influx.enabled = true;
  settings.influx.user = "station";
  FakeHttpClient client(
      {{kSids, Status(200)}, {kPing, Status(204)}, {kShowDatabases, Status(200, kDatabases)}});
  CheckConnections(settings, client);

  ASSERT_EQ(client.requests.size(), 3u);
  EXPECT_EQ(client.requests[0].url, kSids);
  EXPECT_EQ(client.requests[0].user, "");
  EXPECT_EQ(client.requests[2].url, kShowDatabases);
  EXPECT_EQ(client.requests[2].user, "station");
  EXPECT_EQ(client.requests[2].password, kPassword);
  for (const HttpRequest& request : client.requests) {
    EXPECT_EQ(request.method, HttpRequest::Method::kGet) << request.url;
    EXPECT_LE(request.timeout, std::chrono::seconds(10)) << request.url;
    EXPECT_EQ(request.url.find(kPassword), std::string::npos) << request.url;
  }
}

TEST(CheckConnections, NeverTellsThePasswordEvenWhereTheServerRepeatsIt) {
  StationSettings settings = Station();
  settings.sids.enabled = settings.influx.enabled = true;
  settings.sids.url = std::string(kSids) + "?key=" + kPassword;
  FakeHttpClient client({{kPing, Unreached(std::string("bad password ") + kPassword)}});
  for (const ConnectionCheck& check : CheckConnections(settings, client)) {
    EXPECT_EQ(check.text.find(kPassword), std::string::npos) << check.text;
  }
}

}  // namespace
}  // namespace zarvo
