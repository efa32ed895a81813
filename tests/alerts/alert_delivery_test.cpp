/*
 * Tests both ways an alert leaves the program: a shell script written to a temporary folder stands
 * as the alert command, and a fake HTTP server as the web hook. Delivery runs apart from the
 * caller, so each test waits for files, for the server's request count or for notes, for at most
 * 10 s each. Notes gathers the notes of failure and recovery from the delivery's callback under a
 * mutex and lets the test wait until enough have arrived.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "alerts/alert_sender.h"
#include "share/http_client.h"
#include "support/fake_http_server.h"
#include "support/kiss_log_builder.h"

namespace zarvo {
namespace {

using namespace std::chrono_literals;
using testing::FakeAnswer;
using testing::FakeHttpServer;
using testing::FakeRequest;
using testing::TempFolder;

// The channel number of Batt Voltage; the expected channel name and unit "V" follow from it.
constexpr int kBattVoltage = 3;

AlertEvent RedBattery() {
  return {.kind = AlertKind::kLimit,
          .text = "Batt Voltage red: 5.92 V below 6.00 at 06:12:04 UTC",
          .utc = *ParseUtcArgument("2026-12-13T06:12:04Z"),
          .station = "N0CALL",
          .limit = LimitAlertValues{kBattVoltage, LimitState::kRed, "5.92", "red_low 6.00"},
          .pass = std::nullopt};
}

// The notes of a delivery, and a wait for them.
class Notes {
 public:
  AlertNoteCallback Callback() {
    // The callback may run on another thread than the test's; the lock and the notify let WaitFor
    // see each note as it comes.
    return [this](const std::string& note) {
      std::lock_guard lock(mutex_);
      notes_.push_back(note);
      changed_.notify_all();
    };
  }
  std::vector<std::string> WaitFor(std::size_t count) {
    std::unique_lock lock(mutex_);
    // After 10 s it returns whatever has come, even fewer than `count`, so a missing note fails a
    // comparison rather than hanging the test; WaitFor(0) returns at once.
    changed_.wait_for(lock, 10s, [&] { return notes_.size() >= count; });
    return notes_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> notes_;
};

// Polls every 10 ms for up to 10 s, and checks once more after the deadline, so a condition met
// just at the end still counts.
bool WaitUntil(const std::function<bool()>& done) {
  for (const auto end = std::chrono::steady_clock::now() + 10s;
       std::chrono::steady_clock::now() < end; std::this_thread::sleep_for(10ms)) {
    if (done()) return true;
  }
  return done();
}

std::string WriteScript(const std::filesystem::path& path, const std::string& body) {
  // The temporary stream is flushed and closed at the end of this statement, before chmod makes
  // the script executable.
  std::ofstream(path) << "#!/bin/sh\n" << body;
  ::chmod(path.c_str(), 0755);
  return path.string();
}

// The command gets the event in its environment (and no shell reads the
// event's text), with nothing of an older event left in it.
TEST(CommandAlerts, RunTheProgramWithTheEventInItsEnvironment) {
  const TempFolder folder;
  const std::filesystem::path out = folder / "env.txt";
  // The script writes to a .part file and renames it, so the wait on `out` never sees a
  // half-written file.
  const std::string program =
      WriteScript(folder / "alert", "env | grep '^ZARVO_' | sort > '" + out.string() +
                                        ".part'\n"
                                        "mv '" +
                                        out.string() + ".part' '" + out.string() + "'\n");
  ::setenv("ZARVO_CHANNEL", "left over", 1);
  Notes notes;
  {
    AlertEvent event = RedBattery();
    // Shell syntax in the text: had a shell read it, the file "shell" would exist afterwards.
    event.text = "$(touch " + (folder / "shell").string() + ") `x` 'q'";
    CommandAlerts command(program, notes.Callback());
    command.Send(event);
    ASSERT_TRUE(WaitUntil([&] { return std::filesystem::exists(out); }));
  }
  ::unsetenv("ZARVO_CHANNEL");
  EXPECT_EQ(testing::ReadAll(out),
            "ZARVO_CHANNEL=Batt Voltage\n"
            "ZARVO_EVENT=limit\n"
            "ZARVO_LIMIT=red_low 6.00\n"
            "ZARVO_STATE=red\n"
            "ZARVO_STATION=N0CALL\n"
            "ZARVO_TEXT=$(touch " +
                (folder / "shell").string() +
                ") `x` 'q'\n"
                "ZARVO_UNIT=V\n"
                "ZARVO_UTC=2026-12-13T06:12:04Z\n"
                "ZARVO_VALUE=5.92\n");
  EXPECT_FALSE(std::filesystem::exists(folder / "shell"));
  // A command that succeeded with no failure before it gives no note.
  EXPECT_EQ(notes.WaitFor(0), std::vector<std::string>{});
}

// A failure is told once, however many events fail, and the recovery once;
// a command that hangs is ended, with what it started.
TEST(CommandAlerts, TellFailureOnceAndRecoveryOnce) {
  const TempFolder folder;
  const std::filesystem::path works = folder / "works";
  const std::filesystem::path child_done = folder / "child-done";
  // The script exits 0 once `works` exists; for the text "hang" it starts a child that touches
  // `child_done` after 1 s and then sleeps 30 s itself; otherwise it exits with status 3.
  const std::string program =
      WriteScript(folder / "alert", "if [ -e '" + works.string() +
                                        "' ]; then exit 0; fi\n"
                                        "if [ \"$ZARVO_TEXT\" = hang ]; then (sleep 1; touch '" +
                                        child_done.string() +
                                        "') & sleep 30; fi\n"
                                        "exit 3\n");
  Notes notes;
  // The hanging run is ended after 500 ms.
  CommandAlerts command(program, notes.Callback(), {.limit = 500ms});
  AlertEvent event = RedBattery();
  command.Send(event);
  command.Send(event);
  event.text = "hang";
  // Three failing sends, and a single note is expected for all of them.
  command.Send(event);
  EXPECT_EQ(notes.WaitFor(1), std::vector<std::string>{"the alert command " + program +
                                                       " failed: exit status 3; told once until "
                                                       "it works again"});
  // From here on the script exits 0, and the next run brings the recovery note.
  std::ofstream(works).put('\n');
  event.text = "fine";
  command.Send(event);
  command.Send(event);
  const std::vector<std::string> got = notes.WaitFor(2);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[1], "the alert command " + program + " works again");
  // Had the child lived, it would have touched its file 1 s after the hang began; 1.5 s later its
  // absence shows it was ended along with the command.
  std::this_thread::sleep_for(1500ms);
  EXPECT_FALSE(std::filesystem::exists(child_done)) << "the hung command's child lived on";

  // A path with no program behind it gives a note that it could not be started, with the system's
  // error text, instead of an exit status.
  CommandAlerts missing((folder / "none").string(), notes.Callback());
  missing.Send(event);
  EXPECT_EQ(notes.WaitFor(3).back(),
            "the alert command " + (folder / "none").string() +
                " could not be started: No such file or directory; told once until it works "
                "again");
}

// The web hook gets the event as JSON; a 5xx is tried again after each
// pause, a 4xx is not, and the address's token shows in no note.
TEST(WebhookAlerts, PostJsonAndTryAgainAsTheAnswerAllows) {
  FakeHttpServer server;
  std::mutex mutex;
  // Answered in order: the first event gets 503, 503, then 200 on its second retry; the refused
  // event gets 400; the last event gets 204. Any request beyond these gets 500.
  std::vector<int> statuses = {503, 503, 200, 400, 204};
  server.SetHandler([&](const FakeRequest&) {
    std::lock_guard lock(mutex);
    if (statuses.empty()) return FakeAnswer::Of(500, "one request too many");
    const int status = statuses.front();
    statuses.erase(statuses.begin());
    return FakeAnswer::Of(status, "no");
  });
  // The token is in both the path and the query, and the expected notes name only the host.
  const std::string url = server.Url() + "/hook/s3cret-t0ken?k=s3cret-t0ken";
  Notes notes;
  {
    WebhookAlerts webhook(url, MakeCurlHttpClient, notes.Callback(),
                          {.retry_pauses = {50ms, 200ms}, .request_timeout = 5s});
    webhook.Send(RedBattery());
    ASSERT_TRUE(WaitUntil([&] { return server.Requests().size() == 3; }));
    AlertEvent refused = RedBattery();
    refused.text = "refused";
    webhook.Send(refused);
    ASSERT_TRUE(WaitUntil([&] { return server.Requests().size() == 4; }));
    // 400 ms is longer than both pauses together (250 ms), so any retry would have come before the
    // next send.
    std::this_thread::sleep_for(400ms);  // a 400 is not tried again
    webhook.Send(RedBattery());
    ASSERT_TRUE(WaitUntil([&] { return server.Requests().size() == 5; }));
    const std::vector<std::string> want = {
        "alerts to the web hook at 127.0.0.1 fail: 503 no; told once until they arrive again",
        "alerts reach the web hook at 127.0.0.1 again",
        "alerts to the web hook at 127.0.0.1 fail: 400 no (not tried again); told once until "
        "they arrive again",
        "alerts reach the web hook at 127.0.0.1 again",
    };
    // A 204 counts as arrival just as a 200 does, so each failure is followed by one note of
    // recovery.
    EXPECT_EQ(notes.WaitFor(4), want);
  }
  const std::vector<FakeRequest> requests = server.Requests();
  ASSERT_EQ(requests.size(), 5u);
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].target, "/hook/s3cret-t0ken?k=s3cret-t0ken");
  EXPECT_EQ(requests[0].Header("Content-Type"), "application/json");
  EXPECT_EQ(requests[0].body, AlertJson(RedBattery()));
  // The retry after the 503s posts the same body.
  EXPECT_EQ(requests[2].body, requests[0].body);
  EXPECT_NE(requests[3].body.find("\"refused\""), std::string::npos);
}

// Send returns at once while the hook never answers, and the end of the
// program is not held up by it either.
TEST(WebhookAlerts, NeverHoldUpTheCaller) {
  FakeHttpServer server;
  server.SetHandler([](const FakeRequest&) { return FakeAnswer::Hang(); });
  Notes notes;
  const auto start = std::chrono::steady_clock::now();
  {
    AlertSettings settings;
    // Every kind is wanted, so each of the 500 events is to be delivered.
    settings.events.fill(true);
    settings.webhook = server.Url() + "/t0ken";
    AlertSender sender(settings, MakeCurlHttpClient, notes.Callback());
    for (int i = 0; i < 500; ++i) sender.Send(RedBattery());
    // Only the first request has to reach the server, which never answers it.
    ASSERT_TRUE(WaitUntil([&] { return server.Requests().size() == 1; }));
  }
  // The bound covers the 500 sends and the sender's end at the close of the block, with one
  // request still hanging.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
}

}  // namespace
}  // namespace zarvo
