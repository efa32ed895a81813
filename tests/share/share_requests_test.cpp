/*
 * Checks the request builders for the two sharing destinations and the rules that read their
 * answers. Queued archives live frames and pulls them back from the delivery queue. SidsRequest
 * and InfluxRequest turn those frames into an HttpRequest, which each test takes apart: the SiDS
 * form through FormFields, and the InfluxDB body line by line with regular expressions. The
 * builder tests run under a decimal-comma locale, so any number formatted through the locale would
 * show a comma and fail. MeaningOf and AnswerText are checked against one table of answers.
 */
#include "share/share_requests.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "share/answer_rules.h"
#include "share_test_support.h"
#include "support/decimal_comma_locale.h"
#include "support/kiss_log_builder.h"

namespace zarvo {
namespace {

using testing::ArchiveLiveFrames;
using testing::DecimalCommaLocale;
using testing::FormFields;
using testing::OpenForWriting;
using testing::SharingSettings;
using testing::TempFolder;

// The archive handle is released on return. The test gets up to 100 receptions waiting for "sids",
// archived one a second by ArchiveLiveFrames.
std::vector<QueuedReception> Queued(int count, const TempFolder& folder) {
  const auto archive = OpenForWriting(folder / "archive.sqlite");
  ArchiveLiveFrames(*archive, count);
  return DeliveryQueue(*archive).Waiting("sids", 100).value;
}

TEST(SidsRequest, IsAFormWithEveryFieldTheNetworkReads) {
  const DecimalCommaLocale locale;
  ASSERT_TRUE(locale.available) << "de_DE.UTF-8 is not installed";
  const TempFolder folder;
  const auto queued = Queued(1, folder);
  ASSERT_EQ(queued.size(), 1u);
  struct Case {
    double latitude, longitude;
    const char* want_latitude;
    const char* want_longitude;
  };
  // The second case covers the south and west: the sign becomes S or W, and -70.123456 rounds to
  // five decimals as 70.12346.
  for (const Case& c : {Case{49.73145, 8.95564, "49.73145N", "8.95564E"},
                        Case{-33.5, -70.123456, "33.50000S", "70.12346W"}}) {
    // The URL is only copied into the request; nothing is sent in this test.
    StationSettings settings = SharingSettings("http://127.0.0.1:1/sids", "");
    const HttpRequest request =
        SidsRequest(queued[0], settings, {.latitude = c.latitude, .longitude = c.longitude});
    EXPECT_EQ(request.method, HttpRequest::Method::kPost);
    EXPECT_EQ(request.url, "http://127.0.0.1:1/sids");
    EXPECT_EQ(request.content_type, "application/x-www-form-urlencoded");
    const auto fields = FormFields(request.body);
    EXPECT_EQ(fields.at("noradID"), "99999");
    EXPECT_EQ(fields.at("source"), "N0CALL");
    EXPECT_EQ(fields.at("timestamp"), "2017-05-07T08:47:00.000Z");
    EXPECT_EQ(fields.at("locator"), "longLat");
    EXPECT_EQ(fields.at("latitude"), c.want_latitude);
    EXPECT_EQ(fields.at("longitude"), c.want_longitude);
    EXPECT_EQ(fields.at("version"), ZARVO_VERSION);
    // 16 header bytes "H", the 80 payload digits, "\r": each byte as two digits.
    const std::string& frame = fields.at("frame");
    // That is 2 × 97 = 194 upper-case hex digits. "4848" is the first two 'H' header bytes, and
    // "0D" is the closing carriage return.
    EXPECT_EQ(frame.size(), 2u * (16 + 80 + 1));
    EXPECT_EQ(frame.substr(0, 4), "4848");
    EXPECT_EQ(frame.substr(frame.size() - 2), "0D");
    EXPECT_TRUE(std::regex_match(frame, std::regex("[0-9A-F]+")));
  }
}

TEST(InfluxRequest, WritesAPointPerReceptionThatKeepsItsFieldTypesAndItsOwnTime) {
  const DecimalCommaLocale locale;
  ASSERT_TRUE(locale.available) << "de_DE.UTF-8 is not installed";
  const TempFolder folder;
  const auto archive = OpenForWriting(folder / "archive.sqlite");
  archive->QueueLiveReceptionsFor({"influx"});
  ArchiveWriter writer(*archive, "tnc", true);
  // The two frames share one archived second and differ only in their first byte.
  writer.Add(testing::LiveFrame(0, 1), "2017-05-07 08:47:01");
  writer.Add(testing::LiveFrame(0, 200), "2017-05-07 08:47:01");
  ASSERT_EQ(writer.Commit().error, std::nullopt);
  const auto queued = DeliveryQueue(*archive).Waiting("influx", 10).value;

  StationSettings settings = SharingSettings("", "http://127.0.0.1:8086/");
  settings.influx.database = "zarvo db";
  const HttpRequest request = InfluxRequest(queued, settings);
  // The blank in the database name is form-encoded as "+" in the query.
  EXPECT_EQ(request.url, "http://127.0.0.1:8086/write?db=zarvo+db&precision=ns");
  EXPECT_EQ(request.user, "station");
  EXPECT_EQ(request.password, "secret-word");
  // The password travels only in the user and password fields, never in the URL.
  EXPECT_EQ(request.url.find("secret"), std::string::npos);

  // Each line: measurement and tag, fields, time.
  const std::regex line(
      R"(zarvo_telemetry,station=N0CALL frame=(\d+)i,stamp="[^"]*",obc_time="[^"]*",(.*) (\d+))");
  std::istringstream lines(request.body);
  std::string text;
  std::vector<std::string> times;
  std::vector<std::string> field_forms;
  while (std::getline(lines, text)) {
    std::smatch match;
    ASSERT_TRUE(std::regex_match(text, match, line)) << text;
    times.push_back(match[3]);
    // A field's form: a number, or a string.
    std::string forms =
        std::regex_replace(match[2].str(), std::regex(R"(=-?\d+(\.\d+)?(,|$))"), "=n$2");
    // Numbers, optionally negative or with a fraction, have already become =n, and quoted strings
    // now become =s. What is left to compare is the field names and their kinds.
    field_forms.push_back(std::regex_replace(forms, std::regex(R"(="[^"]*")"), "=s"));
  }
  ASSERT_EQ(times.size(), 2u);
  EXPECT_EQ(times[0], "1494146821000000000");
  // Both receptions carry the same second, so the second point is placed one nanosecond later.
  // With equal timestamps, InfluxDB would keep only one of them.
  EXPECT_EQ(times[1], "1494146821000000001");
  // Equal forms mean each field has the same type in both points.
  EXPECT_EQ(field_forms[0], field_forms[1]);
  // In line protocol, the blank in a field key is escaped with a backslash.
  EXPECT_NE(field_forms[0].find("Batt\\ Voltage=n"), std::string::npos) << field_forms[0];
}

TEST(AnswerRules, TellWhatAnAnswerMeansForTheFramesSent) {
  struct Case {
    HttpAnswer answer;
    AnswerMeaning meaning;
    std::string text;
  };
  // Each answer is {status, body, error}. 201 and 204 deliver; 400 and 422 refuse the frames; 301,
  // 401, 403, 404, 405 and 413 pause the destination; 408, 429, 503 and a missing answer retry.
  // The text is the status followed by the body's first line, or the error alone when the status
  // is 0.
  const Case cases[] = {
      {{201, "", ""}, AnswerMeaning::kDelivered, "201"},
      {{204, "", ""}, AnswerMeaning::kDelivered, "204"},
      {{400, "Missing request parameter\nmore", ""},
       AnswerMeaning::kRefused,
       "400 Missing request parameter"},
      {{422, "", ""}, AnswerMeaning::kRefused, "422"},
      {{401, "{\"error\":\"authorization failed\"}", ""},
       AnswerMeaning::kPause,
       "401 {\"error\":\"authorization failed\"}"},
      {{403, "", ""}, AnswerMeaning::kPause, "403"},
      {{404, "", ""}, AnswerMeaning::kPause, "404"},
      {{405, "", ""}, AnswerMeaning::kPause, "405"},
      {{413, "", ""}, AnswerMeaning::kPause, "413"},
      {{301, "", ""}, AnswerMeaning::kPause, "301"},
      {{408, "", ""}, AnswerMeaning::kRetry, "408"},
      {{429, "", ""}, AnswerMeaning::kRetry, "429"},
      {{503, "busy", ""}, AnswerMeaning::kRetry, "503 busy"},
      {{0, "", "timed out after 30 s"}, AnswerMeaning::kRetry, "timed out after 30 s"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MeaningOf(c.answer), c.meaning) << c.text;
    EXPECT_EQ(AnswerText(c.answer), c.text);
  }
}

}  // namespace
}  // namespace zarvo
