// zarvo-decode station as a service runs it: a fake TNC on loopback, the
// clock started just before a UTC midnight (ZARVO_TEST_START_TIME), a
// command and a web hook for the alerts.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QProcess>
#include <QTest>
#include <filesystem>
#include <fstream>

#include "decoder/kiss_recorder.h"
#include "support/fake_http_server.h"
#include "support/fake_kiss_server.h"
#include "support/kiss_log_builder.h"

namespace zarvo {
namespace {

using testing::FakeAnswer;
using testing::FakeHttpServer;
using testing::FakeKissServer;
using testing::FakeRequest;
using testing::KissLogBuilder;
using testing::TempFolder;

// Upper bound for each wait in these tests, in milliseconds; every poll gives up after 20 s and
// then fails its assertion.
constexpr int kWaitMs = 20'000;
constexpr int kBattVoltage = 3;

// Builds a telemetry frame whose payload bytes are all zero except the battery-voltage channel's
// byte. The channel's payload_byte is counted from 1, hence the -1. The frame is returned as a
// QByteArray so it can be passed to the fake TNC's Send and compared with the day logs.
QByteArray BatteryPacket(int byte) {
  std::array<int, kPayloadByteCount> bytes{};
  bytes[kChannels[kBattVoltage].payload_byte - 1] = byte;
  return QByteArray::fromStdString(KissLogBuilder().Telemetry(bytes).bytes());
}

// A missing file yields an empty vector, because getline fails at once on an unopened stream. That
// lets the polls run before the alert script has created the events file.
std::vector<std::string> Lines(const std::filesystem::path& path) {
  std::ifstream file(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(file, line);) lines.push_back(line);
  return lines;
}

TEST(StationService, ListensRecordsADayPerLogAndAlertsAcrossMidnight) {
  const TempFolder folder;
  FakeHttpServer hook;
  // The hook answers 204 to every request; the test reads the recorded requests afterwards, not
  // the answers.
  hook.SetHandler([](const FakeRequest&) { return FakeAnswer::Of(204); });
  FakeKissServer tnc;
  const std::filesystem::path events = folder / "events.txt";
  const std::filesystem::path script = folder / "alert";
  // Each run of the script appends one line of the ZARVO_* environment values joined by '|'. The
  // station's alert data is checked through these lines.
  std::ofstream(script) << "#!/bin/sh\necho \"$ZARVO_EVENT|$ZARVO_STATE|$ZARVO_UTC|"
                           "$ZARVO_CHANNEL|$ZARVO_VALUE|$ZARVO_LIMIT|$ZARVO_STATION\" >> '"
                        << events.string() << "'\n";
  ::chmod(script.c_str(), 0755);
  const std::filesystem::path config = folder / "station.ini";
  // silence_minutes = 0.05 is 0.05 × 60 = 3 s without packets before a silence event.
  std::ofstream(config) << "[station]\ncallsign = N0CALL\n"
                        << "[listen]\ntnc = " << tnc.Address().toStdString()
                        << "\nrecord_dir = " << (folder / "logs").string() << "\n"
                        << "[alerts]\nevents = limit, silence\ncommand = " << script.string()
                        << "\nwebhook = " << hook.Url() << "/hook/t0ken\n"
                        << "silence_minutes = 0.05\n";
  // A red_low of 6.01 puts the first packet (5.97 V) below the limit and the second (6.49 V) back
  // above it.
  std::ofstream(folder / "limits.ini") << "[Batt Voltage]\nred_low = 6.01\n";

  QProcess station;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  // Redirects the data directory so the archive lands in the temporary folder, where the check
  // near the end finds it.
  environment.insert("XDG_DATA_HOME", QString::fromStdString((folder / "data").string()));
  environment.insert("ZARVO_TEST_START_TIME", "2026-12-13T23:59:58Z");
  station.setProcessEnvironment(environment);
  station.start(QStringLiteral(ZARVO_DECODE),
                {"station", "--config", QString::fromStdString(config.string())});
  // The station must connect to the fake TNC before packets are sent; on failure its stderr
  // explains why.
  ASSERT_TRUE(tnc.WaitForClient(kWaitMs)) << station.readAllStandardError().toStdString();
  tnc.Send(BatteryPacket(138));  // 5.97 V: red, before midnight
  // 2.5 s after a 23:59:58 start, the clock is past midnight, so the second packet falls on the
  // next UTC day.
  QTest::qWait(2500);
  tnc.Send(BatteryPacket(150));  // 6.49 V: back within limits, after it
  // Polls the events file until it holds at least count lines or kWaitMs runs out.
  const auto lines_of = [&](std::size_t count) {
    return QTest::qWaitFor([&] { return Lines(events).size() >= count; }, kWaitMs);
  };
  ASSERT_TRUE(lines_of(2)) << station.readAllStandardError().toStdString();
  tnc.Close();  // the TNC goes away: silence after 3 s
  ASSERT_TRUE(lines_of(3)) << station.readAllStandardError().toStdString();
  ASSERT_TRUE(QTest::qWaitFor([&] { return hook.Requests().size() >= 3; }, kWaitMs));
  // terminate() sends SIGTERM, and the station must treat it as a normal shutdown with exit code
  // 0.
  station.terminate();
  ASSERT_TRUE(station.waitForFinished(kWaitMs));
  const std::string err = station.readAllStandardError().toStdString();
  EXPECT_EQ(station.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(station.exitCode(), 0) << err;

  const std::vector<std::string> got = Lines(events);
  ASSERT_EQ(got.size(), 3u) << err;
  // The fields are event|state|utc|channel|value|limit|station. The red event carries the limit it
  // broke.
  EXPECT_EQ(got[0], "limit|red|2026-12-13T23:59:58Z|Batt Voltage|5.97|red_low 6.01|N0CALL");
  EXPECT_TRUE(got[1].starts_with("limit|ok|2026-12-14T00:00:0")) << got[1];
  // Returning to ok leaves the limit field empty, hence the two adjacent bars.
  EXPECT_TRUE(got[1].ends_with("|Batt Voltage|6.49||N0CALL")) << got[1];
  EXPECT_TRUE(got[2].starts_with("silence||2026-12-14T00:00:")) << got[2];

  const std::vector<FakeRequest> posts = hook.Requests();
  ASSERT_EQ(posts.size(), 3u);
  EXPECT_EQ(posts[0].target, "/hook/t0ken");
  EXPECT_TRUE(posts[0].body.starts_with("{\"event\":\"limit\",")) << posts[0].body;
  EXPECT_NE(posts[0].body.find("\"value\":5.97,"), std::string::npos) << posts[0].body;
  EXPECT_TRUE(posts[2].body.starts_with("{\"event\":\"silence\",")) << posts[2].body;

  // Each packet whole in the log of its day.
  const std::string before = KissLogBuilder().bytes();
  // Day logs are named by UTC date, so the packets on either side of midnight go to two files.
  std::ifstream first(folder / "logs" / "zarvo-20261213.kss", std::ios::binary);
  std::ifstream second(folder / "logs" / "zarvo-20261214.kss", std::ios::binary);
  const std::string first_log{std::istreambuf_iterator<char>(first), {}};
  const std::string second_log{std::istreambuf_iterator<char>(second), {}};
  // Each day's log opens with a frame holding the stamp text after two framing bytes, and it ends
  // with the whole packet received that day.
  EXPECT_TRUE(first_log.starts_with(std::string("\xC0\x00", 2) + "2026-12-13 23:59:58"));
  EXPECT_TRUE(first_log.ends_with(BatteryPacket(138).toStdString())) << first_log.size();
  EXPECT_TRUE(second_log.starts_with(std::string("\xC0\x00", 2) + "2026-12-14 00:00:0"));
  EXPECT_TRUE(second_log.ends_with(BatteryPacket(150).toStdString())) << second_log.size();
  EXPECT_TRUE(std::filesystem::exists(folder / "data" / "zarvo" / "archive.sqlite"));

  // For the journal: a line each, the program's name first, and the web
  // hook's token never shown.
  std::istringstream lines(err);
  // Every stderr line, not just the first, must carry the program-name prefix.
  for (std::string line; std::getline(lines, line);) {
    EXPECT_TRUE(line.starts_with("zarvo-decode: ")) << line;
  }
  EXPECT_EQ(err.find("t0ken"), std::string::npos) << err;
}

// --follow --alerts: a frame the log held before it was followed is its
// past, not news; what is appended is told.
TEST(FollowAlerts, TellWhatIsAppendedNotWhatWasThere) {
  const TempFolder folder;
  const std::filesystem::path events = folder / "events.txt";
  const std::filesystem::path script = folder / "alert";
  std::ofstream(script) << "#!/bin/sh\necho \"$ZARVO_EVENT|$ZARVO_STATE|$ZARVO_UTC\" >> '"
                        << events.string() << "'\n";
  ::chmod(script.c_str(), 0755);
  const std::filesystem::path config = folder / "station.ini";
  std::ofstream(config) << "[alerts]\nevents = limit\ncommand = " << script.string() << "\n";
  const std::filesystem::path limits = folder / "limits.ini";
  std::ofstream(limits) << "[Batt Voltage]\nred_low = 6.01\n";
  const std::filesystem::path log = folder / "pass.kss";
  // Appends one stamped frame per call in append mode, so the log grows the way a live recorder
  // would grow it.
  const auto append = [&](const char* stamp, int byte) {
    std::array<int, kPayloadByteCount> bytes{};
    bytes[kChannels[kBattVoltage].payload_byte - 1] = byte;
    std::ofstream(log, std::ios::binary | std::ios::app)
        << KissLogBuilder().Stamp(stamp).Telemetry(bytes).bytes();
  };
  append("2026-12-13 10:00:00", 138);  // red before following

  QProcess follow;
  follow.start(QStringLiteral(ZARVO_DECODE),
               {"--follow", QString::fromStdString(log.string()), "--alerts", "--config",
                QString::fromStdString(config.string()), "--limits",
                QString::fromStdString(limits.string())});
  ASSERT_TRUE(follow.waitForStarted(kWaitMs));
  // Any output shows that the follower has read the existing log. Appending earlier could mix the
  // past frame with the new ones.
  ASSERT_TRUE(QTest::qWaitFor([&] { return follow.readAllStandardOutput().size() > 0; }, kWaitMs));
  // The earlier red was never reported, so the return to within limits must produce no ok event
  // either.
  append("2026-12-13 10:01:00", 150);  // within limits: the red was never told
  append("2026-12-13 10:02:00", 138);  // red again: told
  ASSERT_TRUE(QTest::qWaitFor([&] { return !Lines(events).empty(); }, kWaitMs))
      << follow.readAllStandardError().toStdString();
  // Gives the follower time to emit any unwanted extra event before it is stopped.
  QTest::qWait(500);
  follow.terminate();
  ASSERT_TRUE(follow.waitForFinished(kWaitMs));
  EXPECT_EQ(follow.exitCode(), 0);
  // The event time comes from the frame's stamp, not from the wall clock.
  EXPECT_EQ(Lines(events), std::vector<std::string>{"limit|red|2026-12-13T10:02:00Z"});
}

}  // namespace
}  // namespace zarvo
