// Sharing with a real InfluxDB 1.x, started here on loopback with its data in
// a temporary folder: a pass from the archive's backlog, then frames heard
// from a TNC while the database was down, each arriving exactly once.
#include <gtest/gtest.h>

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
#include "support/real_influxdb.h"

namespace zarvo {
namespace {

using testing::FakeKissServer;
using testing::InfluxDb;
using testing::KissLogBuilder;
using testing::TempFolder;

constexpr int kWaitMs = 20'000;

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
  ASSERT_EQ(
      Decode({"share", "--once", "--backlog", "--archive", archive, "--config", config}, &printed),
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
