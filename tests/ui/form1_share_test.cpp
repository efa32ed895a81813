// The window shares what it hears with the destinations station.ini
// enables, tells how that stands, and never waits for a server.
#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QSettings>
#include <QTest>
#include <QToolButton>
#include <fstream>

#include "support/battery_frame.h"
#include "support/fake_http_server.h"
#include "support/fake_kiss_server.h"
#include "support/kiss_log_builder.h"
#include "support/window_fixture.h"
#include "ui/form1.h"

namespace zarvo {
namespace {

using testing::FakeAnswer;
using testing::FakeHttpServer;
using testing::FakeKissServer;
using testing::FakeRequest;
using testing::BatteryFrame;
using testing::KissLogBuilder;
using testing::TempFolder;

constexpr int kWaitMs = 10'000;

// Each test gets its own temp folder, a fake HTTP server that receives the shares and a fake KISS
// server the window listens to. Members are destroyed in reverse order, so form_ goes before both
// servers and the folder it records into.
class Form1ShareTest : public ::testing::Test {
 protected:
  // The QSettings value is written before Start, so it is already stored when Form1 is
  // constructed.
  void SetUp() override {
    QSettings(QStringLiteral("zarvo"), QStringLiteral("zarvo-decoder"))
        .setValue(QStringLiteral("archive/keep"), true);
    // The temporary ofstream is destroyed at the end of this statement, so station.ini is flushed
    // and closed before Start builds the window that reads it. The url points at the fake server's
    // /telemetry path.
    std::ofstream(station_) << "[station]\ncallsign = N0CALL\nlocator = JN49fr\n"
                            << "[sids]\nenabled = yes\nurl = " << sids_.Url()
                            << "/telemetry\nnorad_id = 99999\n";
    // Start is kept apart from SetUp so a test can reset form_, rewrite station.ini and build a
    // new window on the same folder and servers.
    Start();
  }

  void Start() {
    CommandSeams seams = testing::QuietSeams();
    // The lambda reads chosen_ when the seam is called, not when it is built, so a test sets
    // chosen_ just before triggering MenuFileOpen.
    seams.choose_log_files = [this]() { return chosen_; };
    // Every question is recorded and answered yes, so the backlog test can check the wording and
    // the sharing then goes ahead.
    seams.ask_yes_no = [this](const MessageRequest& question) {
      questions_.push_back(question.text);
      return true;
    };
    // Listening connects to the fake KISS server, and recordings land in the temp folder.
    seams.choose_tnc = [this]() {
      return ListenRequest{.tcp_address = tnc_.Address(),
                           .record_folder = QString::fromStdString(folder_.path().string())};
    };
    seams.archive_path = [this] { return archive_; };
    seams.station_settings_path = [this] { return station_; };
    // make_http_client is set to MakeCurlHttpClient, so the shares travel over HTTP to sids_,
    // where Requests() counts them.
    seams.make_http_client = MakeCurlHttpClient;
    form_ = std::make_unique<Form1>(std::move(seams), testing::FolderText(folder_));
  }

  QString Sharing() { return form_->findChild<QLabel*>(QStringLiteral("ShareIndicator"))->text(); }
  QString Counter() { return form_->findChild<QLineEdit*>(QStringLiteral("Text2"))->text(); }
  // The status detail is read from Text4's tool tip, not from its text.
  QString Status() { return form_->findChild<QLineEdit*>(QStringLiteral("Text4"))->toolTip(); }
  void Trigger(const char* action) {
    form_->findChild<QAction*>(QString::fromLatin1(action))->trigger();
  }

  TempFolder folder_;
  std::string archive_ = (folder_ / "archive.sqlite").string();
  std::string station_ = (folder_ / "station.ini").string();
  FakeHttpServer sids_;
  FakeKissServer tnc_;
  std::optional<QStringList> chosen_;
  std::vector<QString> questions_;
  std::unique_ptr<Form1> form_;
};

TEST_F(Form1ShareTest, SharesWhatItHearsAndTellsHowThatStands) {
  // Every request is answered 201.
  sids_.SetHandler([](const FakeRequest&) { return FakeAnswer::Of(201); });
  Trigger("MenuFileListen");
  ASSERT_TRUE(tnc_.WaitForClient());
  for (int battery : {100, 110, 120}) tnc_.Send(BatteryFrame(battery));
  // A counter of "#3 / 3" only shows that the frames were displayed. Sharing runs on its own, so
  // the indicator is waited for separately below.
  ASSERT_TRUE(QTest::qWaitFor([&] { return Counter() == "#3 / 3"; }, kWaitMs));
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return Sharing() == "shared: 3 sent, 0 waiting, 0 refused"; }, kWaitMs))
      << Sharing().toStdString();
  // Each frame gives exactly one request, with no duplicates.
  EXPECT_EQ(sids_.Requests().size(), 3u);
  // The tool tip gives the same counts, prefixed with the destination name.
  EXPECT_TRUE(form_->findChild<QLabel*>(QStringLiteral("ShareIndicator"))
                  ->toolTip()
                  .startsWith("SiDS: 3 sent, 0 waiting, 0 refused"));
}

// A server that takes a request and never answers: frames still reach the
// screen as they come, and the window closes at once.
TEST_F(Form1ShareTest, AServerThatHangsHoldsUpNoFrame) {
  // Each request is taken and then left without an answer.
  sids_.SetHandler([](const FakeRequest&) { return FakeAnswer::Hang(); });
  Trigger("MenuFileListen");
  ASSERT_TRUE(tnc_.WaitForClient());
  tnc_.Send(BatteryFrame(100));
  // The test waits until the first request is in flight, so the frames that follow arrive while
  // the server is already hanging. Without this wait, the counter could reach 4 before any request
  // was pending, and the test would prove nothing.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !sids_.Requests().empty(); }, kWaitMs));
  for (int battery : {110, 120, 130}) tnc_.Send(BatteryFrame(battery));
  ASSERT_TRUE(QTest::qWaitFor([&] { return Counter() == "#4 / 4"; }, kWaitMs))
      << Counter().toStdString();
  // The test only ends if destroying the window returns while that request is still unanswered.
  form_.reset();
}

// Frames read from logs are shared only when the user says so, asked with
// how many, from where and of when.
TEST_F(Form1ShareTest, TheBacklogIsSharedWhenTheUserSaysSo) {
  sids_.SetHandler([](const FakeRequest&) { return FakeAnswer::Of(201); });
  const std::string log = (folder_ / "pass.kss").string();
  // The log holds a pass of three frames. It is read through MenuFileOpen with no question asked.
  KissLogBuilder().Pass(3).WriteTo(log);
  chosen_ = QStringList{QString::fromStdString(log)};
  Trigger("MenuFileOpen");
  // The status is kept so that the assertion at 122 can report what the load said if no question
  // was asked.
  const std::string status =
      form_->findChild<QLineEdit*>(QStringLiteral("Text4"))->toolTip().toStdString();
  // The 100 ms gives any sharing that did not ask first a chance to reach the server before the
  // server is checked for silence.
  QTest::qWait(100);
  EXPECT_TRUE(sids_.Requests().empty()) << "not without asking";

  Trigger("MenuFileShareBacklog");
  ASSERT_EQ(questions_.size(), 1u) << "the load told: " << status;
  // The question names the number of receptions, the times of the first and last, and the log's
  // path.
  EXPECT_TRUE(questions_[0].contains(
      "SiDS: 3 receptions of 2017-05-07 08:00:00 to 2017-05-07 08:00:02 from " +
      QString::fromStdString(log)))
      << questions_[0].toStdString();
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return Sharing() == "shared: 3 sent, 0 waiting, 0 refused"; }, kWaitMs))
      << Sharing().toStdString();
}

// Settings written by hand that cannot be used share nothing, and say why.
TEST_F(Form1ShareTest, SettingsThatCannotBeUsedAreTold) {
  // The window is destroyed before station.ini is rewritten, and Start builds a new one that reads
  // the bad file.
  form_.reset();
  // A latitude of 91 is out of range, and the file has no locator.
  std::ofstream(station_) << "[station]\ncallsign = N0CALL\nlatitude = 91\nlongitude = 8\n"
                          << "[sids]\nenabled = yes\nurl = " << sids_.Url()
                          << "\nnorad_id = 99999\n";
  Start();
  EXPECT_TRUE(Status().contains("latitude 91 is not between -90 and 90")) << Status().toStdString();
  EXPECT_TRUE(Status().endsWith("nothing is shared until it is mended")) << Status().toStdString();
  // Besides the status text, the share indicator is hidden while the settings cannot be used.
  EXPECT_TRUE(form_->findChild<QLabel*>(QStringLiteral("ShareIndicator"))->isHidden());
}

// What SiDS refused can be sent again with a click once the server takes it.
TEST_F(Form1ShareTest, TheRefusedAreSentAgainWhenTheUserSaysSo) {
  // The handler reads the flag on every request, so clearing it at 159 changes only the answers to
  // later requests.
  std::atomic<bool> refusing{true};
  sids_.SetHandler([&refusing](const FakeRequest&) {
    // While refusing, the server answers 400 with the body "not yet".
    return refusing ? FakeAnswer::Of(400, "not yet") : FakeAnswer::Of(201);
  });
  // The retry button exists from the start; it is only hidden.
  auto* retry = form_->findChild<QToolButton*>(QStringLiteral("RetryRefused"));
  ASSERT_NE(retry, nullptr);
  Trigger("MenuFileListen");
  ASSERT_TRUE(tnc_.WaitForClient());
  for (int battery : {100, 110}) tnc_.Send(BatteryFrame(battery));
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return Sharing() == "shared: 0 sent, 0 waiting, 2 refused"; }, kWaitMs))
      << Sharing().toStdString();
  // The button shows once there are refusals to retry.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !retry->isHidden(); }, kWaitMs));
  refusing = false;
  QTest::mouseClick(retry, Qt::LeftButton);
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return Sharing() == "shared: 2 sent, 0 waiting, 0 refused"; }, kWaitMs))
      << Sharing().toStdString();
  // The button hides again once nothing refused is left.
  EXPECT_TRUE(retry->isHidden());
}

// station.ini mended by hand takes over without a restart.
TEST_F(Form1ShareTest, FollowsStationIniMendedByHand) {
  sids_.SetHandler([](const FakeRequest&) { return FakeAnswer::Of(201); });
  // The window is rebuilt on unusable settings, as in the test above.
  form_.reset();
  std::ofstream(station_) << "[station]\ncallsign = N0CALL\nlatitude = 91\nlongitude = 8\n"
                          << "[sids]\nenabled = yes\nurl = " << sids_.Url()
                          << "\nnorad_id = 99999\n";
  Start();
  auto* sharing = form_->findChild<QLabel*>(QStringLiteral("ShareIndicator"));
  EXPECT_TRUE(sharing->isHidden());
  // Mended, and of another size, so that no clock tick can hide the change.
  std::ofstream(station_) << "[station]\ncallsign = N0CALL\nlatitude = 49.5\nlongitude = 8\n"
                          << "[sids]\nenabled = yes\nurl = " << sids_.Url()
                          << "\nnorad_id = 99999\n";
  // The window notices the rewritten file while it runs, with no new Start; the indicator shows
  // once the mended file has been taken.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !sharing->isHidden(); }, kWaitMs));
}

}  // namespace
}  // namespace zarvo
