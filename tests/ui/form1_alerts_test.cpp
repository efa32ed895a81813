// The window's alerts while it listens: desktop notifications through a fake
// notification service on a bus of the test's own, the list under View →
// Alerts, and the frame and channel an alert leads back to.
#include <gtest/gtest.h>

#include <QAction>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>
#include <QTest>
#include <fstream>

#include "archive/archive.h"
#include "archive/orbit_store.h"
#include "decoder/utc_time.h"
#include "orbit/tle.h"
#include "sky/orbit_sky.h"
#include "support/battery_frame.h"
#include "support/fake_kiss_server.h"
#include "support/fake_notification_service.h"
#include "support/private_session_bus.h"
#include "support/window_fixture.h"
#include "ui/desktop_notifications.h"
#include "ui/form1.h"

namespace zarvo {
namespace {

using testing::FakeKissServer;
using testing::FakeNotificationService;
using testing::BatteryFrame;
using testing::PrivateSessionBus;
using testing::TempFolder;

// The channel that the battery frames' voltage lands in, which every alert here is about.
constexpr int kBattVoltage = testing::kBattVoltageChannel;
constexpr int kWaitMs = 5000;

// Battery bytes 137 and 139 show 5.92 and 6.01 V; 160 is well within.
class Form1AlertsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (bus_.Address().isEmpty()) GTEST_SKIP() << "dbus-daemon is not installed";
    // The service takes the name before the window's connection exists, so every Notify the window
    // sends has a receiver.
    service_.emplace(bus_.Connect(QStringLiteral("notification-service")));
    ASSERT_TRUE(service_->Registered());
    notifications_ = std::make_unique<DesktopNotifications>(bus_.Connect(QStringLiteral("window")));
    // The yellow limit is 6.1 and the red one 6.0. Byte 139 (6.01 V) therefore falls in yellow
    // only, byte 137 (5.92 V) in red, and byte 160 in neither.
    std::ofstream(folder_ / "limits.ini") << "[Batt Voltage]\nyellow_low = 6.1\nred_low = 6.0\n";
    std::ofstream(folder_ / "station.ini")
        << "[station]\ncallsign = N0CALL\n[alerts]\nevents = limit\ndesktop = yes\n";
    CommandSeams seams = testing::QuietSeams();
    // Listening connects to the fake TNC and records into the test's folder.
    seams.choose_tnc = [this]() {
      return ListenRequest{.tcp_address = tnc_.Address(),
                           .record_folder = QString::fromStdString(folder_.path().string())};
    };
    // now_ is left empty except in the pass test, which steps the clock by hand.
    seams.now = [this] { return now_ ? *now_ : std::chrono::system_clock::now(); };
    seams.limits_path = [this]() { return (folder_ / "limits.ini").string(); };
    seams.archive_path = [this] { return (folder_ / "archive.sqlite").string(); };
    seams.station_settings_path = [this] { return (folder_ / "station.ini").string(); };
    // Window notifications go through DesktopNotifications on the test's private bus rather than
    // the user's desktop.
    seams.notify_desktop = [this](const DesktopNotice& notice, std::function<void()> clicked) {
      notifications_->Notify(notice, std::move(clicked));
    };
    form_ = std::make_unique<Form1>(std::move(seams), testing::FolderText(folder_));
  }
  void TearDown() override {
    // form_ is null when SetUp skipped, and otherwise listening is stopped while the fake TNC and
    // bus still exist.
    if (form_) form_->findChild<QAction*>(QStringLiteral("MenuFileStopListening"))->trigger();
  }

  // Each byte becomes one frame, and the wait lasts until the window has counted them all. Frame n
  // is then shown at scroll value n.
  void Listen(std::initializer_list<int> battery_bytes) {
    form_->findChild<QAction*>(QStringLiteral("MenuFileListen"))->trigger();
    ASSERT_TRUE(tnc_.WaitForClient());
    for (const int battery : battery_bytes) tnc_.Send(BatteryFrame(battery));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return form_->Frames().FrameCount() == static_cast<int>(battery_bytes.size()); },
        kWaitMs));
  }
  // Looks elsewhere, so that showing an alert has something to change.
  void LookAway() {
    // Neither scroll value 1 nor channel 0 is where an alert points, so a click that works must
    // move both.
    form_->findChild<QScrollBar*>(QStringLiteral("HScroll1"))->setValue(1);
    form_->SelectChannel(0);
  }
  int ShownFrame() { return form_->findChild<QScrollBar*>(QStringLiteral("HScroll1"))->value(); }

  // Members are destroyed in reverse order: form_, tnc_, notifications_, service_, then bus_.
  // Every connection is therefore closed before the private daemon goes.
  TempFolder folder_;
  std::optional<std::chrono::system_clock::time_point> now_;  // none: the real clock
  PrivateSessionBus bus_;
  std::optional<FakeNotificationService> service_;
  std::unique_ptr<DesktopNotifications> notifications_;
  FakeKissServer tnc_;
  std::unique_ptr<Form1> form_;
};

TEST_F(Form1AlertsTest, EachChangeOfLimitsIsNotifiedWithItsUrgencyAndLeadsBackToItsFrame) {
  Listen({160, 139, 137, 160});
  // The sequence 160, 139, 137, 160 crosses limits three times: into yellow, into red, and back
  // within. That makes three notifications.
  ASSERT_TRUE(QTest::qWaitFor([&] { return service_->ShownSoFar().size() == 3; }, kWaitMs))
      << service_->ShownSoFar().size();
  struct Want {
    int urgency;
    const char* body_start;
  };
  const Want want[] = {{1, "Batt Voltage yellow: 6.01 V below 6.10"},
                       {2, "Batt Voltage red: 5.92 V below 6.00"},
                       {1, "Batt Voltage back within limits"}};
  for (std::size_t n = 0; n < std::size(want); ++n) {
    const FakeNotificationService::Shown& shown = service_->ShownSoFar()[n];
    EXPECT_EQ(shown.urgency, want[n].urgency) << n;
    EXPECT_TRUE(shown.body.startsWith(want[n].body_start)) << shown.body.toStdString();
    EXPECT_TRUE(shown.actions.contains(QStringLiteral("default"))) << n;
  }

  LookAway();
  // The red alert came from the third frame. Clicking it should scroll to value 3 and select
  // battery voltage.
  service_->Click(service_->ShownSoFar()[1].id);  // the red one, at frame 3
  // The click travels over the bus as a signal, so the result is waited for rather than checked at
  // once.
  ASSERT_TRUE(QTest::qWaitFor([&] { return ShownFrame() == 3; }, kWaitMs)) << ShownFrame();
  EXPECT_EQ(form_->SelectedChannel(), kBattVoltage);
}

TEST_F(Form1AlertsTest, TheAlertsListHoldsTheLastAlertsNewestFirstAndLeadsBackToTheirFrames) {
  Listen({160, 139, 137});
  form_->findChild<QAction*>(QStringLiteral("MenuViewAlerts"))->trigger();
  auto* list = form_->findChild<QListWidget*>(QStringLiteral("AlertList"));
  ASSERT_NE(list, nullptr);
  EXPECT_FALSE(list->accessibleName().isEmpty());
  // With no return within limits there are two alerts, and the list puts the newest first: red at
  // item 0, yellow at item 1.
  ASSERT_TRUE(QTest::qWaitFor([&] { return list->count() == 2; }, kWaitMs)) << list->count();
  EXPECT_TRUE(list->item(0)->text().contains("Batt Voltage red"))
      << list->item(0)->text().toStdString();
  EXPECT_TRUE(list->item(1)->text().contains("Batt Voltage yellow"))
      << list->item(1)->text().toStdString();
  EXPECT_TRUE(list->item(1)->text().contains("UTC")) << list->item(1)->text().toStdString();

  LookAway();
  // Emitting the signal directly runs the handler at once, which is why the frame is checked
  // without waiting.
  emit list->itemClicked(list->item(1));  // the yellow one, at frame 2
  // On failure, the status line's tooltip is printed to help explain why.
  EXPECT_EQ(ShownFrame(), 2)
      << form_->findChild<QLineEdit*>(QStringLiteral("Text4"))->toolTip().toStdString();
  EXPECT_EQ(form_->SelectedChannel(), kBattVoltage);
}

TEST_F(Form1AlertsTest, NothingReachesTheDesktopWhenStationIniSaysNo) {
  // Overwrites the file SetUp wrote, keeping limit events but turning desktop off.
  std::ofstream(folder_ / "station.ini")
      << "[station]\ncallsign = N0CALL\n[alerts]\nevents = limit\ndesktop = no\n";
  // The window looks at station.ini every two seconds.
  QTest::qWait(2500);
  Listen({160, 137});
  auto* list = form_->findChild<QListWidget*>(QStringLiteral("AlertList"));
  // The list still gets the red alert, a single one because 160 then 137 jumps straight to red,
  // while the bus gets nothing.
  ASSERT_TRUE(QTest::qWaitFor([&] { return list->count() == 1; }, kWaitMs)) << list->count();
  QTest::qWait(200);  // a notification would be on the bus by now
  EXPECT_TRUE(service_->ShownSoFar().empty());
}

// With the example elements in the archive and the example station, the
// pass over the station is told as it begins and as it ends.
TEST_F(Form1AlertsTest, APredictedPassIsToldAsItBeginsAndEnds) {
  const ElementSetsRead read = ReadElementFile(ZARVO_SOURCE_DIR "/examples/sample-elements.tle");
  ASSERT_FALSE(read.error);
  {
    auto opening = Archive::Open((folder_ / "archive.sqlite").string(), ArchiveAccess::kWrite);
    ASSERT_FALSE(opening.error);
    const std::vector<StoredElementSet> stored{ToStored(read.sets.at(0))};
    // The first element set is stored, and the count of sets added must be exactly one.
    ASSERT_EQ(OrbitStore(*opening.archive).AddElementSets(stored, *ParseUtcArgument("2017-05-07")).value, 1);
  }
  std::ofstream(folder_ / "station.ini")
      << "[station]\ncallsign = N0CALL\nlatitude = 49.73145\nlongitude = 8.95564\n"
         "[alerts]\nevents = aos, los\ndesktop = yes\n";
  QTest::qWait(2500);  // the window looks at station.ini every two seconds
  // The example pass rises at about 08:44 UTC and sets some ten minutes later.
  now_ = std::chrono::sys_days{std::chrono::year{2017} / 5 / 7} + std::chrono::hours{8} +
         std::chrono::minutes{40};
  // The alerts run while the window listens, so listening is what starts them.
  form_->findChild<QAction*>(QStringLiteral("MenuFileListen"))->trigger();
  ASSERT_TRUE(tnc_.WaitForClient());
  for (int step = 0; step < 3; ++step) {
    QTest::qWait(1500);  // the alerts look at the clock each second
    *now_ += std::chrono::minutes{10};
  }

  ASSERT_TRUE(QTest::qWaitFor([&] { return service_->ShownSoFar().size() == 2; }, kWaitMs))
      << service_->ShownSoFar().size();
  EXPECT_EQ(service_->ShownSoFar()[0].summary, QStringLiteral("A pass begins"));
  EXPECT_EQ(service_->ShownSoFar()[1].summary, QStringLiteral("A pass ends"));
  // The end of a pass is notified at urgency 1.
  EXPECT_EQ(service_->ShownSoFar()[1].urgency, 1);
}

}  // namespace
}  // namespace zarvo
