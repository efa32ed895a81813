#include "share/destination_sender.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "share/destination_lock.h"
#include "share_test_support.h"
#include "support/child_process.h"
#include "support/fake_http_server.h"
#include "support/kiss_log_builder.h"

namespace zarvo {
namespace {

using testing::ArchiveLiveFrames;
using testing::CountsOf;
using testing::FakeAnswer;
using testing::FakeHttpServer;
using testing::FakeRequest;
using testing::FormFields;
using testing::OpenForWriting;
using testing::SharingSettings;
using testing::TempFolder;

const std::atomic<bool> kGoOn{false};

// The second of 08:47 a SiDS request's frame was heard at.
int SecondOf(const FakeRequest& request) {
  return std::stoi(FormFields(request.body).at("timestamp").substr(17, 2));
}

// SiDS answers 201, then 500 for a while, then 400 for one frame: nothing is
// lost, nothing is sent out of order, and the refused frame keeps its answer.
TEST(DestinationSender, SendsToSidsInOrderThroughErrorsAndKeepsARefusal) {
  const TempFolder folder;
  const auto archive = OpenForWriting(folder / "archive.sqlite");
  ArchiveLiveFrames(*archive, 5);
  FakeHttpServer server;
  int requests = 0;
  server.SetHandler([&requests](const FakeRequest& request) {
    ++requests;
    if (requests == 2 || requests == 3) return FakeAnswer::Of(500, "down");
    if (SecondOf(request) == 3) return FakeAnswer::Of(400, "Missing request parameter");
    return FakeAnswer::Of(201);
  });
  const auto client = MakeCurlHttpClient();
  DestinationSender sender(
      Destination::kSids, SharingSettings(server.Url() + "/api/telemetry/", ""), *archive, *client);

  for (int round = 0; round < 2; ++round) {
    const RoundResult failed = sender.SendWaiting(kGoOn);
    EXPECT_EQ(failed.end, RoundEnd::kRetryLater);
    EXPECT_EQ(failed.note, "SiDS at " + server.Url() + "/api/telemetry/ answered 500 down");
  }
  const RoundResult last = sender.SendWaiting(kGoOn);
  EXPECT_EQ(last.end, RoundEnd::kNothingWaiting);
  EXPECT_EQ(last.delivered, 3);
  EXPECT_EQ(last.refused, 1);

  std::vector<int> seconds;
  for (const FakeRequest& request : server.Requests()) {
    EXPECT_EQ(request.target, "/api/telemetry/");
    seconds.push_back(SecondOf(request));
  }
  EXPECT_EQ(seconds, (std::vector<int>{0, 1, 1, 1, 2, 3, 4}));
  const DeliveryCounts counts = CountsOf(*archive, "sids");
  EXPECT_EQ(counts.delivered, 4);
  EXPECT_EQ(counts.refused, 1);
  EXPECT_EQ(counts.waiting, 0);
  EXPECT_EQ(counts.last_refusal, "400 Missing request parameter");
  EXPECT_EQ(CountsOf(*archive, "influx").waiting, 5) << "each destination has its own queue";
}

// Another program holds the archive while an answer comes: the answer is
// kept until the archive takes it, told with the reason, and nothing is sent
// meanwhile, so no frame goes twice.
TEST(DestinationSender, KeepsAnAnswerTheBusyArchiveCannotTakeYet) {
  const TempFolder folder;
  const std::string path = folder / "archive.sqlite";
  const auto importer = OpenForWriting(path);
  ArchiveLiveFrames(*importer, 3);
  ArchiveOpening opening =
      Archive::Open(path, ArchiveAccess::kWrite, std::chrono::milliseconds(50));
  ASSERT_EQ(opening.error, std::nullopt);
  FakeHttpServer server;
  server.SetHandler([](const FakeRequest&) { return FakeAnswer::Of(201); });
  const auto client = MakeCurlHttpClient();
  DestinationSender sender(Destination::kSids, SharingSettings(server.Url(), ""), *opening.archive,
                           *client);

  auto holding = std::make_unique<ArchiveBatch>(*importer);
  for (int round = 0; round < 2; ++round) {
    const RoundResult held = sender.SendWaiting(kGoOn);
    EXPECT_EQ(held.end, RoundEnd::kArchiveFailed);
    EXPECT_EQ(held.note, "SiDS: " + path +
                             " could not be written: the archive is busy: another program is "
                             "writing to it; nothing more is sent until the answer to 1 frame "
                             "is kept");
  }
  EXPECT_EQ(server.Requests().size(), 1u);

  holding.reset();
  const RoundResult freed = sender.SendWaiting(kGoOn);
  EXPECT_EQ(freed.end, RoundEnd::kNothingWaiting);
  EXPECT_EQ(freed.delivered, 3);
  std::vector<int> seconds;
  for (const FakeRequest& request : server.Requests()) seconds.push_back(SecondOf(request));
  EXPECT_EQ(seconds, (std::vector<int>{0, 1, 2}));
}

// A destination that refuses everything pauses after twenty refusals in a
// row instead of refusing the whole queue; the refused can be queued again.
TEST(DestinationSender, TwentyRefusalsInARowPauseTheDestination) {
  const TempFolder folder;
  const auto archive = OpenForWriting(folder / "archive.sqlite");
  ArchiveLiveFrames(*archive, 30);
  FakeHttpServer server;
  server.SetHandler([](const FakeRequest&) { return FakeAnswer::Of(400, "no such satellite"); });
  const auto client = MakeCurlHttpClient();
  DestinationSender sender(Destination::kSids, SharingSettings(server.Url(), ""), *archive,
                           *client);
  const RoundResult round = sender.SendWaiting(kGoOn);
  EXPECT_EQ(round.end, RoundEnd::kPaused);
  EXPECT_EQ(round.refused, 19);
  EXPECT_EQ(round.note, "sharing with SiDS is paused: " + server.Url() +
                            " refused 20 frames in a row, the last with 400 no such satellite; "
                            "check the address in the station settings");
  EXPECT_EQ(CountsOf(*archive, "sids").waiting, 11);

  const auto retried = DeliveryQueue(*archive).RetryRefused("sids");
  EXPECT_EQ(retried.value, 19);
  const DeliveryCounts counts = CountsOf(*archive, "sids");
  EXPECT_EQ(counts.waiting, 30);
  EXPECT_EQ(counts.refused, 0);
}

int PointsIn(const FakeRequest& request) {
  return static_cast<int>(std::count(request.body.begin(), request.body.end(), '\n'));
}

// InfluxDB: batches of 5000; a refused batch is halved until only the point
// at fault is refused; a batch too large is halved for good.
TEST(DestinationSender, SplitsInfluxBatchesItCannotWriteWhole) {
  const TempFolder folder;
  const auto archive = OpenForWriting(folder / "archive.sqlite");
  ArchiveLiveFrames(*archive, 10);
  FakeHttpServer server;
  server.SetHandler([](const FakeRequest& request) {
    if (PointsIn(request) > 4) return FakeAnswer::Of(413);
    // The point of reception 7 is one the database will not take.
    if (request.body.find("frame=7i") != std::string::npos) {
      return FakeAnswer::Of(400, "{\"error\":\"field type conflict\"}");
    }
    return FakeAnswer::Of(204);
  });
  const auto client = MakeCurlHttpClient();
  DestinationSender sender(Destination::kInflux, SharingSettings("", server.Url()), *archive,
                           *client);
  const RoundResult round = sender.SendWaiting(kGoOn);
  EXPECT_EQ(round.end, RoundEnd::kNothingWaiting);
  EXPECT_EQ(round.delivered, 9);
  EXPECT_EQ(round.refused, 1);
  EXPECT_EQ(CountsOf(*archive, "influx").last_refusal, "400 {\"error\":\"field type conflict\"}");
  for (const FakeRequest& request : server.Requests()) {
    EXPECT_EQ(request.target, "/write?db=zarvo&precision=ns");
    EXPECT_EQ(request.Header("Authorization"), "Basic c3RhdGlvbjpzZWNyZXQtd29yZA==");
  }
  EXPECT_EQ(PointsIn(server.Requests().front()), 10);
}

TEST(DestinationSender, WrongSettingsPauseAndLeaveEveryFrameWaiting) {
  const TempFolder folder;
  const auto archive = OpenForWriting(folder / "archive.sqlite");
  ArchiveLiveFrames(*archive, 3);
  FakeHttpServer server;
  server.SetHandler([](const FakeRequest&) {
    // A server that repeats what it was sent.
    return FakeAnswer::Of(401, "{\"error\":\"authorization failed for secret-word\"}");
  });
  const auto client = MakeCurlHttpClient();
  DestinationSender sender(Destination::kInflux, SharingSettings("", server.Url()), *archive,
                           *client);
  const RoundResult round = sender.SendWaiting(kGoOn);
  EXPECT_EQ(round.end, RoundEnd::kPaused);
  EXPECT_NE(round.note.find("sharing with InfluxDB is paused"), std::string::npos);
  EXPECT_NE(round.note.find("401"), std::string::npos);
  EXPECT_EQ(round.note.find("secret-word"), std::string::npos);
  EXPECT_EQ(CountsOf(*archive, "influx").waiting, 3);
}

TEST(DestinationLock, OneSenderPerDestinationAndArchive) {
  const TempFolder folder;
  const std::string archive = folder / "archive.sqlite";
  ASSERT_NE(OpenForWriting(archive), nullptr);
  {
    const DestinationLock first(archive, "sids");
    EXPECT_TRUE(first.Held());
    EXPECT_FALSE(DestinationLock(archive, "sids").Held());
    EXPECT_TRUE(DestinationLock(archive, "influx").Held());
  }
  EXPECT_TRUE(DestinationLock(archive, "sids").Held()) << "let go with its holder";
}

// The same archive file under other names, and held by another program.
TEST(DestinationLock, OneSenderWhateverPathNamesTheArchive) {
  const TempFolder folder;
  const std::filesystem::path archive = folder / "archive.sqlite";
  ASSERT_NE(OpenForWriting(archive), nullptr);
  std::filesystem::create_directories(folder / "elsewhere");
  std::filesystem::create_symlink(archive, folder / "elsewhere" / "link.sqlite");
  std::filesystem::create_hard_link(archive, folder / "elsewhere" / "hard.sqlite");
  const DestinationLock held(archive, "sids");
  ASSERT_TRUE(held.Held());
  const std::filesystem::path relative =
      std::filesystem::relative(archive, std::filesystem::current_path());
  for (const std::filesystem::path& other :
       {folder / "elsewhere" / "link.sqlite", folder / "elsewhere" / "hard.sqlite", relative,
        folder / "elsewhere" / ".." / "archive.sqlite"}) {
    EXPECT_FALSE(DestinationLock(other, "sids").Held()) << other;
  }
  const auto in_another_program = testing::RunInChild([&] {
    const DestinationLock there(folder / "elsewhere" / "hard.sqlite", "sids");
    const DestinationLock other_destination(archive, "influx");
    return std::string(there.Held() ? "held" : "not held") + "," +
           (other_destination.Held() ? "held" : "not held");
  });
  EXPECT_EQ(in_another_program, "not held,held");
}

// The table is looked up by destination, and its keys name delivery states
// in archives: a row out of place or a key twice would mix two queues.
TEST(DestinationKinds, EachRowIsItsDestinationsWithAKeyOfItsOwn) {
  std::set<std::string_view> keys;
  for (const DestinationKind& kind : DestinationKinds()) {
    EXPECT_EQ(&KindOf(kind.destination), &kind) << kind.name;
    EXPECT_TRUE(keys.insert(kind.key).second) << kind.key;
    EXPECT_GE(kind.batch, 1u) << kind.name;
  }
}

}  // namespace
}  // namespace zarvo
