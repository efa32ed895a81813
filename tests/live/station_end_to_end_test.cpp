// A station as it runs: a TNC sending for 30 s into `--listen --archive-frames
// --share`, an import of a large log holding the archive meanwhile, and a
// `share` service beside them, with a real InfluxDB behind a counting proxy
// (a point sent twice lands on itself there, so only the proxy can see it)
// and a fake SiDS. Every frame is stamped as it arrives and reaches each
// destination exactly once.
#include <gtest/gtest.h>

#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>

#include "decoder/utc_time.h"
#include "support/fake_http_server.h"
#include "support/fake_kiss_server.h"
#include "support/kiss_log_builder.h"
#include "support/real_influxdb.h"
#include "tools/sample_log.h"

namespace zarvo {
namespace {

using testing::FakeAnswer;
using testing::FakeHttpServer;
using testing::FakeKissServer;
using testing::FakeRequest;
using testing::InfluxDb;
using testing::KissLogBuilder;
using testing::TempFolder;

// Processes, a large import and a real database share this bound, hence a full minute.
constexpr int kWaitMs = 60'000;

// Passes InfluxDB's writes on, counting each point by its time: the point of
// one reception always has the same.
class CountingProxy {
 public:
  // Forwards each request to InfluxDB with the same target, content type and body, counts its
  // points only on a 2xx answer, and turns a request that got no answer into a 502 carrying the
  // client's error.
  explicit CountingProxy(const std::string& influx_url) : influx_url_(influx_url) {
    server_.SetHandler([this](const FakeRequest& request) {
      HttpRequest forward;
      forward.url = influx_url_ + request.target;
      forward.content_type = request.Header("Content-Type");
      forward.body = request.body;
      forward.timeout = std::chrono::seconds(10);
      const HttpAnswer answer = client_->Send(forward);
      if (answer.status / 100 == 2) Count(request.body);
      return answer.Answered() ? FakeAnswer::Of(answer.status, answer.body)
                               : FakeAnswer::Of(502, answer.error);
    });
  }

  std::string Url() const { return server_.Url(); }
  std::map<std::string, int> Points() const {
    const std::lock_guard lock(mutex_);
    return points_;
  }

 private:
  // Takes each line of the body as one point in InfluxDB line protocol and keys it by its last
  // space-separated field, the time; "m f=1 42" counts under "42". A line with no space gives
  // rfind npos, and npos + 1 is 0, so the whole line is the key.
  void Count(const std::string& body) {
    const std::lock_guard lock(mutex_);
    std::size_t start = 0;
    while (start < body.size()) {
      std::size_t end = body.find('\n', start);
      if (end == std::string::npos) end = body.size();
      const std::string line = body.substr(start, end - start);
      if (!line.empty()) ++points_[line.substr(line.rfind(' ') + 1)];
      start = end + 1;
    }
  }

  std::string influx_url_;
  std::unique_ptr<HttpClient> client_ = MakeCurlHttpClient();
  // Mutable so the const Points can lock it.
  mutable std::mutex mutex_;
  std::map<std::string, int> points_;
  FakeHttpServer server_;  // last: its thread ends first
};

TEST(StationEndToEnd, EveryFrameOnceAndOnTimeWhileAnImportAndASenderShareTheArchive) {
  if (QStandardPaths::findExecutable(QStringLiteral("influxd")).isEmpty()) {
    GTEST_SKIP() << "influxd is not installed (scripts/install-deps.sh)";
  }
  const TempFolder folder;
  InfluxDb influx(folder.path());
  ASSERT_TRUE(influx.Start()) << "influxd did not start on " << influx.Url();
  // The database must exist before the listener writes into it.
  ASSERT_EQ(influx.Query("CREATE DATABASE zarvo").status, 200);
  CountingProxy proxy(influx.Url());
  FakeHttpServer sids;
  sids.SetHandler([](const FakeRequest&) { return FakeAnswer::Of(201); });

  const QString config = QString::fromStdString((folder / "station.ini").string());
  std::ofstream(config.toStdString())
      << "[station]\ncallsign = N0CALL\nlatitude = 49.73145\nlongitude = 8.95564\n"
      << "[sids]\nenabled = yes\nurl = " << sids.Url() << "\nnorad_id = 99999\n"
      << "[influx]\nenabled = yes\nurl = " << proxy.Url() << "\ndatabase = zarvo\n";
  const QString archive = QString::fromStdString((folder / "archive.sqlite").string());
  const std::string large_log = (folder / "season.kss").string();
  {
    std::ofstream out(large_log, std::ios::binary);
    // Large enough for the import to hold the archive while live frames are being archived.
    WriteSampleLog(out, {.frames = 300'000});
  }

  FakeKissServer tnc;
  QProcess listen;
  listen.start(
      QStringLiteral(ZARVO_DECODE),
      {"--listen", tnc.Address(), "--record", QString::fromStdString((folder / "rec.kss").string()),
       "--archive-frames", "--archive", archive, "--config", config, "--share"});
  // The listener has connected before the import and the share service start competing for the
  // archive.
  ASSERT_TRUE(tnc.WaitForClient());
  QProcess import;
  import.start(QStringLiteral(ZARVO_DECODE),
               {"archive", "import", "--archive", archive, QString::fromStdString(large_log)});
  QProcess service;
  service.start(QStringLiteral(ZARVO_DECODE), {"share", "--archive", archive, "--config", config});

  constexpr int kPackets = 60;
  std::vector<UtcSeconds> sent;
  for (int i = 0; i < kPackets; ++i) {
    std::array<int, kPayloadByteCount> bytes{};
    // A different first byte in each payload keeps each frame distinct, so the SiDS bodies can be
    // counted one by one.
    bytes[0] = i + 1;
    // Send time truncated to whole seconds, compared later with the stamp the listener printed.
    sent.push_back(
        std::chrono::time_point_cast<std::chrono::seconds>(std::chrono::system_clock::now()));
    tnc.Send(QByteArray::fromStdString(KissLogBuilder().Telemetry(bytes).bytes()));
    // 60 packets at 500 ms apart make about 30 s of reception.
    QTest::qWait(500);
  }
  // The import may already have finished during the sending.
  ASSERT_TRUE(import.state() == QProcess::NotRunning || import.waitForFinished(kWaitMs));
  EXPECT_EQ(import.exitCode(), 0) << import.readAllStandardError().toStdString();

  // Sums every count rather than distinct keys, so the wait ends at 60 deliveries even before
  // duplicates are ruled out.
  const auto delivered = [&] {
    int points = 0;
    for (const auto& [time, count] : proxy.Points()) points += count;
    return sids.Requests().size() == kPackets && points == kPackets;
  };
  EXPECT_TRUE(QTest::qWaitFor(delivered, kWaitMs));
  QTest::qWait(3000);  // anything sent twice would come by now
  for (QProcess* program : {&listen, &service}) {
    program->terminate();
    ASSERT_TRUE(program->waitForFinished(kWaitMs));
    EXPECT_EQ(program->exitCode(), 0) << program->readAllStandardError().toStdString();
  }

  std::map<std::string, int> sids_bodies;
  for (const FakeRequest& request : sids.Requests()) ++sids_bodies[request.body];
  EXPECT_EQ(sids_bodies.size(), static_cast<std::size_t>(kPackets));
  for (const auto& [body, count] : sids_bodies) EXPECT_EQ(count, 1) << body;
  const std::map<std::string, int> points = proxy.Points();
  EXPECT_EQ(points.size(), static_cast<std::size_t>(kPackets));
  for (const auto& [time, count] : points) EXPECT_EQ(count, 1) << "point at " << time;

  // The listener prints one line per packet, and the field after the first tab is its stamp.
  const QStringList lines = QString(listen.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), kPackets);
  for (int i = 0; i < kPackets; ++i) {
    const std::optional<UtcSeconds> stamp = StampUtc(lines[i].section('\t', 1, 1).toStdString());
    ASSERT_TRUE(stamp.has_value()) << lines[i].toStdString();
    // Each stamp must lie within one second of when the frame was sent, so no frame was held back.
    EXPECT_LE(std::chrono::abs(*stamp - sent[i]), std::chrono::seconds(1))
        << "packet " << i << ": " << lines[i].toStdString();
  }
}

}  // namespace
}  // namespace zarvo
