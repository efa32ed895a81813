/*
 * Tests RunOrbitUpdate, which reads elements_url from the [orbit] section of station.ini, fetches
 * it over HTTP, and keeps the element sets in the archive. The fixture writes the settings in
 * SetUp and points them at a fake server whose handler returns the current answer_, so a test can
 * swap the answer between runs. Update runs the command with an injected clock and captures its
 * exit status and its two output streams. SetsKept reopens the archive read-only and counts the
 * stored sets. The tests check that fetches are held back for twelve hours after any answer, and
 * that failed fetches store nothing.
 */
#include "live_cli/orbit_update.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "archive/orbit_store.h"
#include "cli/decode_command.h"
#include "support/fake_http_server.h"
#include "support/kiss_log_builder.h"

namespace zarvo::cli {
namespace {

using namespace std::chrono_literals;
using testing::FakeAnswer;
using testing::FakeHttpServer;
using testing::FakeRequest;
using testing::TempFolder;

// Read in binary so the server hands the file's bytes over unchanged.
std::string ExampleElements() {
  std::ifstream in(ZARVO_SOURCE_DIR "/examples/sample-elements.tle", std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

struct Outcome {
  int status;
  std::string out;
  std::string err;
};

class OrbitUpdateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The lambda captures this and reads answer_ at request time, so assigning answer_ later
    // changes what the next fetch receives.
    server_.SetHandler([this](const FakeRequest&) { return answer_; });
    WriteSettings(url_);
  }

  void WriteSettings(const std::string& url) const {
    std::ofstream(config_, std::ios::trunc)
        << "[station]\nlatitude = 49.73145\nlongitude = 8.95564\n[orbit]\nelements_url = " << url
        << "\n";
  }

  // The clock lambda always returns now, so each run sees exactly the instant the test chooses.
  Outcome Update(std::chrono::system_clock::time_point now) const {
    std::ostringstream out;
    std::ostringstream err;
    const std::vector<std::string> args = {"--archive", archive_, "--config", config_};
    const int status = RunOrbitUpdate(args, out, err, MakeCurlHttpClient, [now] { return now; });
    return {status, out.str(), err.str()};
  }

  // A missing archive counts as zero sets, which covers rows where the archive was removed and
  // never recreated.
  std::size_t SetsKept() const {
    ArchiveOpening opening = Archive::Open(archive_, ArchiveAccess::kRead);
    if (opening.error) return 0;
    return OrbitStore(*opening.archive).ElementSets().value.size();
  }

  // Members initialise in declaration order: folder_ must exist before archive_ and config_ are
  // built from it, and server_ before url_ asks it for its address.
  TempFolder folder_;
  const std::string archive_ = (folder_ / "archive.sqlite").string();
  const std::string config_ = (folder_ / "station.ini").string();
  FakeHttpServer server_;
  const std::string url_ = server_.Url() + "/gp.php?CATNR=99913";
  FakeAnswer answer_ = FakeAnswer::Of(200, ExampleElements());
  // 2017-05-07 06:30 UTC, the instant the first fetch reports.
  const std::chrono::system_clock::time_point now_ =
      std::chrono::sys_days{2017y / 5 / 7} + 6h + 30min;
};

TEST_F(OrbitUpdateTest, FetchesAtMostOnceEveryTwelveHours) {
  const Outcome first = Update(now_);
  EXPECT_EQ(first.status, kExitSuccess) << first.err;
  EXPECT_EQ(first.out, url_ + ": 1 element set read, 1 new, of satellite 99913\n");
  ASSERT_EQ(server_.Requests().size(), 1u);
  EXPECT_EQ(server_.Requests()[0].method, "GET");
  EXPECT_EQ(server_.Requests()[0].target, "/gp.php?CATNR=99913");

  // 06:30:00 + 12 h − 1 s = 18:29:59, one second before the hold ends, so no request is made.
  const Outcome soon = Update(now_ + 12h - 1s);
  EXPECT_EQ(soon.status, kExitSuccess) << soon.err;
  EXPECT_EQ(soon.out, url_ +
                          " was fetched at 2017-05-07T06:30:00Z; it is fetched again from "
                          "2017-05-07T18:30:00Z\n");
  EXPECT_EQ(server_.Requests().size(), 1u);

  // Exactly 12 h later the fetch happens. The same set comes back, so it reads as 0 new, and the
  // archive still holds one set rather than a duplicate.
  const Outcome later = Update(now_ + 12h);
  EXPECT_EQ(later.status, kExitSuccess) << later.err;
  EXPECT_EQ(later.out, url_ + ": 1 element set read, 0 new, of satellite 99913\n");
  EXPECT_EQ(server_.Requests().size(), 2u);
  EXPECT_EQ(SetsKept(), 1u);
}

// What cannot be kept keeps nothing; an answer of any kind counts as a fetch.
TEST_F(OrbitUpdateTest, FailuresKeepNothing) {
  struct Case {
    const char* name;
    std::string url;
    FakeAnswer answer;
    int want_status;
    std::string want_err_has;
    std::size_t want_requests;  // the second run's within the hour
  };
  // With no address, nothing is fetched at all. A 503 or a body that is not element lines is still
  // a fetch, and its error names the URL.
  const Case cases[] = {
      {"no address", "", FakeAnswer::Of(200, ExampleElements()), kExitUsage,
       "gives no elements_url in [orbit]: nothing is fetched", 0},
      {"a refusal", url_, FakeAnswer::Of(503, "busy, come back later\nmore"), kExitFileFailed,
       url_ + " answered 503: busy, come back later", 1},
      {"no element sets", url_, FakeAnswer::Of(200, "<html>not found</html>\n"), kExitFileFailed,
       url_ + " line 1: line 1 of an element set must follow the name", 1},
  };
  for (const Case& row : cases) {
    // Each row starts from an empty archive so SetsKept reflects that row alone.
    std::filesystem::remove(archive_);
    // The server's request list accumulates across rows, so only the difference is compared.
    const std::size_t requests_before = server_.Requests().size();
    WriteSettings(row.url);
    answer_ = row.answer;
    const Outcome run = Update(now_);
    EXPECT_EQ(run.status, row.want_status) << row.name;
    EXPECT_NE(run.err.find(row.want_err_has), std::string::npos) << row.name << ": " << run.err;
    EXPECT_EQ(run.out, "") << row.name;
    // A second run one hour later must not fetch again after a failed answer, and must not fetch
    // at all without an address.
    Update(now_ + 1h);
    EXPECT_EQ(server_.Requests().size() - requests_before, row.want_requests) << row.name;
    EXPECT_EQ(SetsKept(), 0u) << row.name;
  }
}

}  // namespace
}  // namespace zarvo::cli
