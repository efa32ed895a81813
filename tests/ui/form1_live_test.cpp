// The window's live path: packets from a fake TNC on loopback, and a log
// another program appends to.
#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <fstream>
#include <iterator>

#include "decoder/kiss_recorder.h"
#include "support/battery_frame.h"
#include "support/fake_kiss_server.h"
#include "support/kiss_log_builder.h"
#include "support/window_fixture.h"
#include "ui/form1.h"
#include "ui/trend_chart.h"

namespace zarvo {
namespace {

using testing::FakeKissServer;
using testing::BatteryFrame;
using testing::KissLogBuilder;
using testing::TempFolder;

// Upper bound in milliseconds for each wait; a passing wait returns as soon as its condition
// holds.
constexpr int kWaitMs = 5000;

// A fixed instant for the now seam, so recorded stamps and the names of the day's logs are
// predictable.
std::chrono::system_clock::time_point FixedClock() {
  using namespace std::chrono;
  return sys_days{year{2026} / 12 / 13} + hours{3} + minutes{4} + seconds{5};
}

// A telemetry frame as a TNC sends it, its battery byte telling it apart.
class Form1LiveTest : public ::testing::Test {
 protected:
  // Looks the widget up by object name among the window's children.
  template <class T>
  T* Find(const QString& name) {
    return testing::Find<T>(form_, name);
  }
  QString Counter() { return Find<QLineEdit>(QStringLiteral("Text2"))->text(); }
  QString Status() {
    return Find<QLineEdit>(QStringLiteral("Text4"))->toolTip();
  }  // the whole text
  QString Reception() { return Find<QLabel>(QStringLiteral("ReceptionState"))->text(); }
  QString Battery() { return Find<QLineEdit>(QStringLiteral("Text1_3"))->text(); }
  QScrollBar* Selector() { return Find<QScrollBar>(QStringLiteral("HScroll1")); }
  QAction* Action(const char* name) { return Find<QAction>(QString::fromLatin1(name)); }
  // Polls the counter until it equals text; false after kWaitMs, so callers ASSERT on it and stop
  // early.
  bool WaitForCounter(const QString& text) {
    return QTest::qWaitFor([&] { return Counter() == text; }, kWaitMs);
  }

  // Called from form_'s initializer; the members it reads are declared before form_ and so are
  // already built. Its lambdas capture this, so changes to chosen_, followed_ and now_ are seen at
  // each call.
  CommandSeams Seams() {
    CommandSeams seams = testing::QuietSeams();
    seams.choose_log_files = [this]() { return chosen_; };
    // start_detached reports failure, so no outside program is started.
    seams.start_detached = [](const QString&, const QStringList&) { return false; };
    seams.choose_tnc = [this]() {
      return ListenRequest{.tcp_address = tnc_.Address(),
                           .record_folder = QString::fromStdString(folder_.path().string())};
    };
    seams.choose_followed_log = [this]() { return followed_; };
    seams.now = [this] { return now_; };
    return seams;
  }

  TempFolder folder_;
  std::chrono::system_clock::time_point now_ = FixedClock();
  FakeKissServer tnc_;
  std::optional<QString> followed_;
  std::optional<QStringList> chosen_;
  // Declared last: built after the seams' sources and destroyed before them. Not shown unless a
  // test calls show().
  Form1 form_{Seams(), testing::FolderText(folder_)};
};

// Checks the File menu's items in order, then a whole listening session: connection, three
// packets, looking back, the recorded log and stopping.
TEST_F(Form1LiveTest, ShowsEachPacketAsItArrivesAndRecordsTheLog) {
  const QStringList items = [&] {
    QStringList names;
    for (QAction* action : Find<QMenu>(QStringLiteral("MnuFile"))->actions())
      names << action->text();
    return names;
  }();
  EXPECT_EQ(items,
            (QStringList{"Open Kissfile", "Open Recent", "Import another station's log…",
                         "Orbital elements…", "Reload limits", "Listen to TNC…", "Follow Kissfile…",
                         "Stop listening", "Stale after…", "Keep frames in the archive",
                         "Share the archive's backlog…", "Exit"}));
  // Stop listening is disabled until a connection is made.
  EXPECT_FALSE(Action("MenuFileStopListening")->isEnabled());

  Action("MenuFileListen")->trigger();
  ASSERT_TRUE(tnc_.WaitForClient());
  ASSERT_TRUE(QTest::qWaitFor([&] { return Reception().startsWith("connected to"); }, kWaitMs))
      << Reception().toStdString();
  EXPECT_TRUE(Action("MenuFileStopListening")->isEnabled());

  for (int battery : {100, 110, 120}) tnc_.Send(BatteryFrame(battery));
  ASSERT_TRUE(WaitForCounter("#3 / 3")) << Counter().toStdString();  // on the last: follows
  EXPECT_EQ(Battery(), QStringLiteral("5.19"));                      // byte 120, the newest
  EXPECT_EQ(form_.findChild<TrendChart*>()->RowCount(), 3);

  Selector()->setValue(1);  // the user looks back: new frames leave the view alone
  tnc_.Send(BatteryFrame(130));
  // "#1 / 4": the view stays on frame 1 while the count received rises to 4.
  ASSERT_TRUE(WaitForCounter("#1 / 4")) << Counter().toStdString();
  EXPECT_EQ(Battery(), QStringLiteral("4.32"));  // byte 100

  // The recording is named after the UTC day of now_.
  const std::string log = (folder_.path() / "zarvo-20261213.kss").string();
  EXPECT_EQ(form_.Files().CurrentFile.toStdString(), log);
  std::ifstream file(log, std::ios::binary);
  const std::string recorded(std::istreambuf_iterator<char>(file), {});
  std::string want;
  // The expected log holds each frame without its first and last byte, wrapped by RecordedPacket
  // with now_'s stamp, in arrival order.
  for (int battery : {100, 110, 120, 130}) {
    const QByteArray frame = BatteryFrame(battery);
    want += RecordedPacket(frame.mid(1, frame.size() - 2).toStdString(), "2026-12-13 03:04:05");
  }
  EXPECT_EQ(recorded, want);
  EXPECT_TRUE(Reception().contains("4 packets, the last at 2026-12-13 03:04:05 UTC"))
      << Reception().toStdString();
  // The fourth frame carries the same stamp, since now_ did not move.
  EXPECT_EQ(form_.Frames().Frames(4).Stamp(), "2026-12-13 03:04:05");

  Action("MenuFileStopListening")->trigger();
  EXPECT_TRUE(Reception().startsWith("stopped listening to " + tnc_.Address()))
      << Reception().toStdString();
  EXPECT_FALSE(Action("MenuFileStopListening")->isEnabled());
}

// Listening empties the counter, chart and selector of a 12-frame load before the first packet
// comes.
TEST_F(Form1LiveTest, ListeningStartsWithoutTheCounterAndChartOfTheLoadBefore) {
  KissLogBuilder().Pass(12).WriteTo(folder_.path() / "before.kss");
  chosen_ = QStringList{QString::fromStdString((folder_.path() / "before.kss").string())};
  Action("MenuFileOpen")->trigger();
  auto* chart = Find<TrendChart>(QStringLiteral("MSChart1"));
  ASSERT_EQ(Counter(), "#1 / 12");
  ASSERT_EQ(chart->RowCount(), 12);

  Action("MenuFileListen")->trigger();
  ASSERT_TRUE(tnc_.WaitForClient());
  EXPECT_EQ(Counter(), QString());
  EXPECT_EQ(chart->RowCount(), 0);
  // The empty chart shows a hint text instead of rows.
  EXPECT_FALSE(chart->HintText().isEmpty());
  EXPECT_FALSE(Selector()->isEnabled());

  tnc_.Send(BatteryFrame(100));
  ASSERT_TRUE(WaitForCounter("#1 / 1")) << Counter().toStdString();
  EXPECT_EQ(chart->RowCount(), 1);
  Action("MenuFileStopListening")->trigger();
}

// The snapshot's note names the whole path, and the news of the next packet
// does not push it out of the status line before it could be read.
TEST_F(Form1LiveTest, TheSnapshotsNoteStaysAheadOfTheNextPacket) {
  // Shown so the snapshot has a window to grab.
  form_.show();
  Action("MenuFileListen")->trigger();
  ASSERT_TRUE(tnc_.WaitForClient());
  tnc_.Send(BatteryFrame(100));
  ASSERT_TRUE(WaitForCounter("#1 / 1")) << Counter().toStdString();

  QTest::mouseClick(Find<QPushButton>(QStringLiteral("Command1")), Qt::LeftButton);
  const QString png = QString::fromStdString((folder_.path() / "zarvo-20261213.png").string());
  const QString note = png + " saved by the program itself (nconvert is not installed)";
  // The status gives the full path of the PNG, named after the UTC day, and how it was written.
  EXPECT_EQ(Status(), note);
  EXPECT_TRUE(QFile::exists(png));

  tnc_.Send(BatteryFrame(110));
  ASSERT_TRUE(WaitForCounter("#2 / 2")) << Counter().toStdString();
  // The second packet's news goes to the reception line, leaving the note in the status.
  EXPECT_EQ(Status(), note);
  EXPECT_TRUE(Reception().contains("2 packets")) << Reception().toStdString();
  Action("MenuFileStopListening")->trigger();
}

// A station that keeps listening sees what arrives now, beyond the table's
// 1000 frames: the newest 1000 stay, under their arrival numbers.
TEST_F(Form1LiveTest, ShowsTheNewestFrameBeyondAThousand) {
  Action("MenuFileListen")->trigger();
  ASSERT_TRUE(tnc_.WaitForClient());
  QByteArray packets;
  // Battery byte n % 200 for frames 1 to 1205; keeping the newest 1000 leaves 1205 - 1000 + 1 =
  // 206 as the lowest frame on the selector.
  for (int n = 1; n <= 1205; ++n) packets += BatteryFrame(n % 200);
  tnc_.Send(packets);
  ASSERT_TRUE(WaitForCounter("#1205 / 1205")) << Counter().toStdString();
  EXPECT_EQ(Selector()->minimum(), 206);
  EXPECT_EQ(Selector()->maximum(), 1205);
  EXPECT_EQ(form_.findChild<TrendChart*>()->RowCount(), 1000);
  EXPECT_EQ(Battery(), QStringLiteral("0.22"));  // byte 1205 % 200 = 5, the newest
  EXPECT_FALSE(form_.Frames().Frames(206).Payload.empty());
  EXPECT_TRUE(form_.Frames().Frames(205).Payload.empty()) << "gave way to the newest";
  EXPECT_TRUE(Reception().contains("1205 packets")) << Reception().toStdString();

  // Read whole: the counter fits its box.
  QLineEdit* counter = Find<QLineEdit>(QStringLiteral("Text2"));
  // The counter's text must fit the box's contents width less 4 pixels.
  EXPECT_LE(counter->fontMetrics().horizontalAdvance(counter->text()),
            counter->contentsRect().width() - 4);
  Action("MenuFileStopListening")->trigger();
}

// Follows a growing log: two frames at the start, one appended, then a rewrite to one frame, which
// is shorter and so starts a new load.
TEST_F(Form1LiveTest, FollowsALogAndStartsOverWhenItShrinks) {
  const std::filesystem::path log = folder_.path() / "growing.kss";
  KissLogBuilder().Pass(2).WriteTo(log);
  followed_ = QString::fromStdString(log.string());
  Action("MenuFileFollow")->trigger();
  // Following starts on the newest frame, "#2 / 2".
  ASSERT_TRUE(WaitForCounter("#2 / 2")) << Counter().toStdString();  // the newest
  EXPECT_EQ(form_.Files().CurrentFile, *followed_);

  std::ofstream(log, std::ios::binary | std::ios::app) << KissLogBuilder().Pass(1).bytes();
  ASSERT_TRUE(WaitForCounter("#3 / 3")) << Counter().toStdString();

  // WriteTo rewrites the file, so it is now shorter than what was read.
  KissLogBuilder().Pass(1).WriteTo(log);
  ASSERT_TRUE(WaitForCounter("#1 / 1")) << Counter().toStdString();
  EXPECT_TRUE(Reception().contains("shrank: a new load from its start"))
      << Reception().toStdString();
  Action("MenuFileStopListening")->trigger();
}

// What a stream held that the user should know of is told when it ends, as
// for a log loaded whole.
TEST_F(Form1LiveTest, TellsAtTheEndThatAFollowedLogWasCutShort) {
  // The log is cut 10 bytes before its end, so its second frame is incomplete.
  const std::filesystem::path log = folder_.path() / "growing.kss";
  const std::string pass = KissLogBuilder().Pass(2).bytes();
  std::ofstream(log, std::ios::binary) << pass.substr(0, pass.size() - 10);
  followed_ = QString::fromStdString(log.string());
  Action("MenuFileFollow")->trigger();
  // Only the first frame is complete while following.
  ASSERT_TRUE(WaitForCounter("#1 / 1")) << Counter().toStdString();
  Action("MenuFileStopListening")->trigger();
  // At stop the window reports the cut in the reception line.
  EXPECT_TRUE(Reception().contains(*followed_ + ": the log ends inside a frame (cut short?)"))
      << Reception().toStdString();
  EXPECT_EQ(Counter(), "#2 / 2") << "the frame read as far as it goes";
}

// A session across midnight records each packet whole into the log of its
// own UTC day, as a station does.
TEST_F(Form1LiveTest, RecordsALogPerUtcDayAcrossMidnight) {
  using namespace std::chrono;
  // One second before UTC midnight; after 2 s more the next packet falls on the following day and
  // goes to that day's log, while both stay in one load.
  now_ = sys_days{year{2026} / 12 / 13} + hours{23} + minutes{59} + seconds{59};
  Action("MenuFileListen")->trigger();
  ASSERT_TRUE(tnc_.WaitForClient());
  tnc_.Send(BatteryFrame(100));
  ASSERT_TRUE(WaitForCounter("#1 / 1")) << Counter().toStdString();
  now_ += seconds(2);
  tnc_.Send(BatteryFrame(110));
  ASSERT_TRUE(WaitForCounter("#2 / 2")) << Counter().toStdString();
  Action("MenuFileStopListening")->trigger();

  const auto recorded = [&](const char* name) {
    std::ifstream file(folder_.path() / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
  };
  const auto packet = [](int battery, const char* stamp) {
    const QByteArray frame = BatteryFrame(battery);
    return RecordedPacket(frame.mid(1, frame.size() - 2).toStdString(), stamp);
  };
  EXPECT_EQ(recorded("zarvo-20261213.kss"), packet(100, "2026-12-13 23:59:59"));
  EXPECT_EQ(recorded("zarvo-20261214.kss"), packet(110, "2026-12-14 00:00:01"));
  EXPECT_EQ(form_.Frames().FrameCount(), 2) << "one load across the days";
}

}  // namespace
}  // namespace zarvo
