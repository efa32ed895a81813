// Preferences' "Test connection": asked on a thread of its own, told on the page.
#include "ui/station_page.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <condition_variable>
#include <mutex>

namespace zarvo {
namespace {

constexpr const char* kPassword = "s3cret-pw";

// Holds every request until the test lets it through, or the page aborts it.
class HeldHttpClient : public HttpClient {
 public:
  struct Gate {
    std::mutex mutex;
    std::condition_variable changed;
    bool open = false;
    bool aborted = false;
  };

  explicit HeldHttpClient(std::shared_ptr<Gate> gate) : gate_(std::move(gate)) {}

  HttpAnswer Send(const HttpRequest&) override {
    std::unique_lock lock(gate_->mutex);
    gate_->changed.wait(lock, [this] { return gate_->open || gate_->aborted; });
    HttpAnswer answer;
    if (gate_->aborted) {
      answer.error = "aborted";
    } else {
      answer.status = 204;
    }
    return answer;
  }
  void Abort() override {
    const std::lock_guard lock(gate_->mutex);
    gate_->aborted = true;
    gate_->changed.notify_all();
  }

 private:
  std::shared_ptr<Gate> gate_;
};

StationSettings SharingWithInflux() {
  StationSettings settings;
  settings.callsign = "N0CALL";
  settings.locator = "JN49fr";
  settings.influx.enabled = true;
  settings.influx.password = kPassword;
  return settings;
}

class StationPageTest : public ::testing::Test {
 protected:
  std::unique_ptr<StationPage> MakePage() {
    auto page = std::make_unique<StationPage>(
        SharingWithInflux(), [this] { return std::make_unique<HeldHttpClient>(gate_); });
    page->show();
    return page;
  }
  void LetThrough() {
    const std::lock_guard lock(gate_->mutex);
    gate_->open = true;
    gate_->changed.notify_all();
  }

  std::shared_ptr<HeldHttpClient::Gate> gate_ = std::make_shared<HeldHttpClient::Gate>();
};

TEST_F(StationPageTest, TestConnectionAsksAwayFromTheWindowAndShowsTheAnswer) {
  const std::unique_ptr<StationPage> page = MakePage();
  auto* test = page->findChild<QPushButton*>(QStringLiteral("PrefTestConnection"));
  auto* checks = page->findChild<QLabel*>(QStringLiteral("PrefConnectionChecks"));
  ASSERT_NE(test, nullptr);
  ASSERT_NE(checks, nullptr);

  QTest::mouseClick(test, Qt::LeftButton);
  QTest::qWait(50);  // the window goes on while the server keeps it waiting
  EXPECT_FALSE(test->isEnabled());
  EXPECT_EQ(checks->text(), "Asking the servers…");

  LetThrough();
  ASSERT_TRUE(QTest::qWaitFor([test] { return test->isEnabled(); }));
  EXPECT_EQ(checks->text(), "• InfluxDB at http://127.0.0.1:8086 answers");
}

TEST_F(StationPageTest, ClosingThePageEndsATestUnderWay) {
  std::unique_ptr<StationPage> page = MakePage();
  QTest::mouseClick(page->findChild<QPushButton*>(QStringLiteral("PrefTestConnection")),
                    Qt::LeftButton);
  page.reset();  // would wait for ever without the abort
  EXPECT_TRUE(gate_->aborted);
}

// A user who does not know what goes in a field finds out on the page.
TEST_F(StationPageTest, EveryFieldLeftEmptyTellsWhatGoesInIt) {
  const StationPage page(StationSettings{}, {});
  for (const QLineEdit* edit : page.findChildren<QLineEdit*>()) {
    EXPECT_FALSE(edit->placeholderText().isEmpty()) << edit->accessibleName().toStdString();
  }
}

TEST_F(StationPageTest, WithoutAClientThereIsNothingToTest) {
  const StationPage page(SharingWithInflux(), {});
  EXPECT_FALSE(page.findChild<QPushButton*>(QStringLiteral("PrefTestConnection"))->isEnabled());
}

}  // namespace
}  // namespace zarvo
