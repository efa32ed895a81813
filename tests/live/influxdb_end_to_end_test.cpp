// Sharing with a real InfluxDB 1.x, started here on loopback with its data in
// a temporary folder: a pass from the archive's backlog, then frames heard
// from a TNC while the database was down, each arriving exactly once.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <netinet/in.h>
#include <unistd.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <filesystem>
#include <fstream>

#include "share/http_client.h"
#include "share/share_requests.h"
#include "support/fake_kiss_server.h"
#include "support/kiss_log_builder.h"

namespace zarvo {
namespace {

using testing::FakeKissServer;
using testing::KissLogBuilder;
using testing::TempFolder;

constexpr int kWaitMs = 20'000;

// A loopback port free when asked.
int FreePort() {
  const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ::bind(probe, reinterpret_cast<sockaddr*>(&address), length);
  ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
  ::close(probe);
  return ntohs(address.sin_port);
}

class InfluxDb {
 public:
  explicit InfluxDb(const std::filesystem::path& folder)
      : config_(folder / "influxdb.conf"), http_port_(FreePort()) {
    const int rpc_port = FreePort();
    std::ofstream(config_) << "reporting-disabled = true\n"
                           << "bind-address = \"127.0.0.1:" << rpc_port << "\"\n"
                           << "[meta]\n  dir = \"" << (folder / "meta").string() << "\"\n"
                           << "[data]\n  dir = \"" << (folder / "data").string() << "\"\n"
                           << "  wal-dir = \"" << (folder / "wal").string() << "\"\n"
                           << "  query-log-enabled = false\n"
                           << "[monitor]\n  store-enabled = false\n"
                           << "[http]\n  bind-address = \"127.0.0.1:" << http_port_ << "\"\n"
                           << "  log-enabled = false\n";
  }
  ~InfluxDb() { Stop(); }

  std::string Url() const { return "http://127.0.0.1:" + std::to_string(http_port_); }

  bool Start() {
    process_.start(QStringLiteral("influxd"), {"-config", QString::fromStdString(config_)});
    if (!process_.waitForStarted(kWaitMs)) return false;
    return QTest::qWaitFor([&] { return Send(HttpRequest::Method::kGet, "/ping", "").status == 204; },
                           kWaitMs);
  }
  void Stop() {
    if (process_.state() == QProcess::NotRunning) return;
    process_.terminate();
    if (!process_.waitForFinished(kWaitMs)) process_.kill();
    process_.waitForFinished(kWaitMs);
  }

  HttpAnswer Query(const std::string& query) {
    return Send(HttpRequest::Method::kPost, "/query?db=zarvo", "q=" + FormEncoded(query));
  }

  // The rows of a query's one series: each row's values by column name.
  std::vector<QJsonObject> Rows(const std::string& query) {
    const HttpAnswer answer = Query(query);
    const QJsonObject series = QJsonDocument::fromJson(QByteArray::fromStdString(answer.body))
                                   .object()["results"].toArray()[0].toObject()["series"]
                                   .toArray()[0].toObject();
    std::vector<QJsonObject> rows;
    const QJsonArray columns = series["columns"].toArray();
    for (const QJsonValue& values : series["values"].toArray()) {
      QJsonObject row;
      for (int i = 0; i < columns.size(); ++i) row[columns[i].toString()] = values.toArray()[i];
      rows.push_back(row);
    }
    return rows;
  }

 private:
  HttpAnswer Send(HttpRequest::Method method, const std::string& path, const std::string& body) {
    HttpRequest request;
    request.method = method;
    request.url = Url() + path;
    request.content_type = "application/x-www-form-urlencoded";
    request.body = body;
    request.timeout = std::chrono::seconds(5);
    return client_->Send(request);
  }

  std::filesystem::path config_;
  int http_port_;
  QProcess process_;
  std::unique_ptr<HttpClient> client_ = MakeCurlHttpClient();
};

// Runs zarvo-decode to its end; its exit status, with what it printed.
int Decode(const QStringList& args, QString* output = nullptr) {
  QProcess decode;
  decode.start(QStringLiteral(ZARVO_DECODE), args);
  if (!decode.waitForFinished(kWaitMs)) return -1;
  const QString printed = decode.readAllStandardOutput() + decode.readAllStandardError();
  if (output != nullptr) *output = printed;
  return decode.exitCode();
}

TEST(InfluxDbEndToEnd, EveryFrameArrivesOnceThroughADatabaseRestart) {
  if (QStandardPaths::findExecutable(QStringLiteral("influxd")).isEmpty()) {
    GTEST_SKIP() << "influxd is not installed (scripts/install-deps.sh)";
  }
  const TempFolder folder;
  InfluxDb influx(folder.path());
  ASSERT_TRUE(influx.Start()) << "influxd did not start on " << influx.Url();
  ASSERT_EQ(influx.Query("CREATE DATABASE zarvo").status, 200);

  const QString config = QString::fromStdString((folder / "station.ini").string());
  std::ofstream(config.toStdString())
      << "[station]\ncallsign = N0CALL\nlatitude = 49.73145\nlongitude = 8.95564\n"
      << "[influx]\nenabled = yes\nurl = " << influx.Url() << "\ndatabase = zarvo\n";
  const QString archive = QString::fromStdString((folder / "archive.sqlite").string());

  // The sample pass, from the archive's backlog.
  QString printed;
  ASSERT_EQ(Decode({"archive", "import", "--archive", archive, ZARVO_SAMPLE_PASS}, &printed), 0)
      << printed.toStdString();
  ASSERT_EQ(Decode({"--dump", "--format", "json", ZARVO_SAMPLE_PASS}, &printed), 0);
  QStringList dumped = printed.split('\n', Qt::SkipEmptyParts);
  const int pass_frames = static_cast<int>(dumped.size());
  ASSERT_GT(pass_frames, 10);
  ASSERT_EQ(Decode({"share", "--once", "--backlog", "--archive", archive, "--config", config},
                   &printed),
            0)
      << printed.toStdString();
  const std::vector<QJsonObject> points =
      influx.Rows("SELECT \"Batt Voltage\", obc_time, stamp FROM zarvo_telemetry");
  ASSERT_EQ(static_cast<int>(points.size()), pass_frames);
  for (int i = 0; i < pass_frames; ++i) {
    const QJsonObject want = QJsonDocument::fromJson(dumped[i].toUtf8()).object();
    EXPECT_EQ(points[i]["obc_time"], want["obc_time"]) << i;
    EXPECT_EQ(points[i]["stamp"], want["stamp"]) << i;
    EXPECT_EQ(points[i]["Batt Voltage"].toDouble(),
              want["channels"].toObject()["Batt Voltage"].toDouble())
        << i;
  }

  // 50 frames heard while the database is down wait for it, and arrive
  // once it is back.
  influx.Stop();
  FakeKissServer tnc;
  QProcess listen;
  listen.start(QStringLiteral(ZARVO_DECODE), {"--listen", tnc.Address(), "--archive-frames",
                                              "--archive", archive, "--config", config, "--share"});
  ASSERT_TRUE(tnc.WaitForClient());
  KissLogBuilder heard;
  for (int i = 0; i < 50; ++i) {
    std::array<int, kPayloadByteCount> bytes{};
    bytes[0] = i + 1;
    heard.Telemetry(bytes);
  }
  tnc.Send(QByteArray::fromStdString(heard.bytes()));
  QString listen_err;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        listen_err += listen.readAllStandardError();
        return listen_err.contains("cannot be reached");
      },
      kWaitMs))
      << listen_err.toStdString();
  ASSERT_TRUE(influx.Start());
  const auto count = [&] {
    const auto rows = influx.Rows("SELECT count(frame) FROM zarvo_telemetry");
    return rows.empty() ? 0 : rows[0]["count"].toInt();
  };
  EXPECT_TRUE(QTest::qWaitFor([&] { return count() >= pass_frames + 50; }, 60'000));
  listen.terminate();
  ASSERT_TRUE(listen.waitForFinished(kWaitMs));
  EXPECT_EQ(listen.exitCode(), 0);
  EXPECT_EQ(count(), pass_frames + 50) << "each frame once";

  // Stopped between a write and its answer being kept, the listener leaves
  // that one batch waiting: sent again, its points land on themselves.
  ASSERT_EQ(Decode({"share", "--once", "--archive", archive, "--config", config}, &printed), 0)
      << printed.toStdString();
  EXPECT_TRUE(printed.contains(" 0 waiting")) << printed.toStdString();
  EXPECT_EQ(count(), pass_frames + 50);
}

}  // namespace
}  // namespace zarvo
