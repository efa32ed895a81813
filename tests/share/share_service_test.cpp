/*
 * Runs ShareService against a real archive file and the fake HTTP server, with kQuick shrinking
 * every wait so that retries and pauses happen within a test. StatusWaiter receives each status
 * the service reports and lets a test block, up to ten seconds, until the first destination's
 * status meets a condition. In two tests the server's handler flips from failing to succeeding
 * through an atomic flag the test changes midway, showing the service recovers by itself. Other
 * tests stop the service while a request hangs and run two services on one archive.
 */
#include "share/share_service.h"

#include <gtest/gtest.h>

#include "share_test_support.h"
#include "support/fake_http_server.h"
#include "support/kiss_log_builder.h"

namespace zarvo {
namespace {

using testing::ArchiveLiveFrames;
using testing::CountsOf;
using testing::FakeAnswer;
using testing::FakeHttpServer;
using testing::FakeRequest;
using testing::OpenForWriting;
using testing::SharingSettings;
using testing::TempFolder;

// The first and longest retry are 50 and 200 ms, the first and longest pause are 100 and 400 ms,
// and the queue is looked at every 50 ms.
constexpr ShareService::Timing kQuick{.look_every = std::chrono::milliseconds(50),
                                      .first_retry = std::chrono::milliseconds(50),
                                      .longest_retry = std::chrono::milliseconds(200),
                                      .first_pause = std::chrono::milliseconds(100),
                                      .longest_pause = std::chrono::milliseconds(400)};

// Waits (bounded) until `done` holds of the one destination's status the
// service told last.
class StatusWaiter {
 public:
  ShareService::StatusCallback Callback() {
    // The callback keeps this, so the waiter must outlive the service. Each test declares the
    // waiter before the service, so it is destroyed after it.
    return [this](const ShareStatus& status) {
      const std::lock_guard lock(mutex_);
      last_ = status;
      changed_.notify_all();
    };
  }
  bool WaitFor(const std::function<bool(const DestinationStatus&)>& done) {
    std::unique_lock lock(mutex_);
    // The predicate is rechecked after every notify, and wait_for returns false after ten seconds,
    // which the callers' ASSERT turns into a failure. A status with no destinations never
    // satisfies it.
    return changed_.wait_for(lock, std::chrono::seconds(10), [&] {
      return !last_.destinations.empty() && done(last_.destinations.front());
    });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  ShareStatus last_;
};

TEST(ShareService, SharesWhatArrivesAndRetriesADestinationThatWasDown) {
  const TempFolder folder;
  const std::string path = folder / "archive.sqlite";
  const auto archive = OpenForWriting(path);
  ArchiveLiveFrames(*archive, 3);
  FakeHttpServer server;
  std::atomic<bool> down{true};
  server.SetHandler([&down](const FakeRequest&) {
    return down ? FakeAnswer::Of(503, "starting") : FakeAnswer::Of(204);
  });
  StatusWaiter waiter;
  // Only InfluxDB is set, so it is the one destination the waiter reads.
  ShareService service(path, SharingSettings("", server.Url()), MakeCurlHttpClient,
                       waiter.Callback(), kQuick);
  ASSERT_TRUE(waiter.WaitFor([](const DestinationStatus& status) {
    return status.note.find("answered 503 starting; trying again in") != std::string::npos;
  }));
  // Once the server answers 204, the retried frames go through and all three count as delivered.
  down = false;
  ASSERT_TRUE(
      waiter.WaitFor([](const DestinationStatus& status) { return status.counts.delivered == 3; }));
  EXPECT_EQ(service.Status().Text(), "shared: 3 sent, 0 waiting, 0 refused");

  // Frames archived later, here by this program, then woken for.
  ArchiveWriter writer(*archive, "tnc 127.0.0.1:8001", true);
  writer.Add(testing::LiveFrame(30, 9), "2017-05-07 08:47:30");
  ASSERT_EQ(writer.Commit().error, std::nullopt);
  // Wake makes the service look at the queue again for the frame just committed.
  service.Wake();
  ASSERT_TRUE(
      waiter.WaitFor([](const DestinationStatus& status) { return status.counts.delivered == 4; }));
}

// A 401 pauses the destination, but not for good: it is tried again by
// itself, and delivers once the server takes the frames.
TEST(ShareService, APausedDestinationIsTriedAgainByItself) {
  const TempFolder folder;
  const std::string path = folder / "archive.sqlite";
  const auto archive = OpenForWriting(path);
  ArchiveLiveFrames(*archive, 2);
  FakeHttpServer server;
  std::atomic<bool> refusing{true};
  server.SetHandler([&refusing](const FakeRequest&) {
    return refusing ? FakeAnswer::Of(401, "who are you") : FakeAnswer::Of(201);
  });
  StatusWaiter waiter;
  ShareService service(path, SharingSettings(server.Url(), ""), MakeCurlHttpClient,
                       waiter.Callback(), kQuick);
  ASSERT_TRUE(waiter.WaitFor([](const DestinationStatus& status) {
    return status.paused && status.note.ends_with("; trying again in 1 s");
  }));
  refusing = false;
  ASSERT_TRUE(waiter.WaitFor([](const DestinationStatus& status) {
    return !status.paused && status.counts.delivered == 2;
  }));
}

// A server that takes the request and never answers holds no one up: the
// service ends at once when stopped, and the frame keeps waiting.
TEST(ShareService, StopsWhileAServerHangs) {
  const TempFolder folder;
  const std::string path = folder / "archive.sqlite";
  const auto archive = OpenForWriting(path);
  ArchiveLiveFrames(*archive, 1);
  FakeHttpServer server;
  server.SetHandler([](const FakeRequest&) { return FakeAnswer::Hang(); });
  {
    // The service is built inside the braces, so it is destroyed before the archive is counted.
    ShareService service(path, SharingSettings(server.Url(), ""), MakeCurlHttpClient, {}, kQuick);
    ASSERT_TRUE(server.WaitForRequests(1));
    service.Stop();
    // Ending the request is no news of the server.
    EXPECT_EQ(service.Status().destinations.at(0).note, "");
  }
  // The unanswered frame is still waiting for SiDS.
  EXPECT_EQ(CountsOf(*archive, "sids").waiting, 1);
}

// Two programs sharing one archive: one sends, the other waits its turn.
TEST(ShareService, OneSenderPerDestination) {
  const TempFolder folder;
  const std::string path = folder / "archive.sqlite";
  const auto archive = OpenForWriting(path);
  ArchiveLiveFrames(*archive, 2);
  FakeHttpServer server;
  server.SetHandler([](const FakeRequest&) { return FakeAnswer::Of(201); });
  StatusWaiter first_status;
  StatusWaiter second_status;
  ShareService first(path, SharingSettings(server.Url(), ""), MakeCurlHttpClient,
                     first_status.Callback(), kQuick);
  ASSERT_TRUE(first_status.WaitFor(
      [](const DestinationStatus& status) { return status.counts.delivered == 2; }));
  // The first service stays alive and holds the destination while the second starts on the same
  // archive file.
  ShareService second(path, SharingSettings(server.Url(), ""), MakeCurlHttpClient,
                      second_status.Callback(), kQuick);
  EXPECT_TRUE(second_status.WaitFor([](const DestinationStatus& status) {
    return status.note.find("another program is sharing") != std::string::npos;
  }));
  // Only the first service's two deliveries reached the server.
  EXPECT_EQ(server.Requests().size(), 2u);
}

}  // namespace
}  // namespace zarvo
