// Desktop notifications through a fake notification service on a bus of the
// test's own.
#include "ui/desktop_notifications.h"

#include <gtest/gtest.h>

#include <QTest>

#include "support/fake_notification_service.h"
#include "support/private_session_bus.h"

namespace zarvo {
namespace {

using testing::FakeNotificationService;
using testing::PrivateSessionBus;

// The bound on each wait for traffic across the private bus.
constexpr int kWaitMs = 5000;

TEST(DesktopNotifications, AskForTheUrgencyAndRunTheClickedOnesAction) {
  PrivateSessionBus bus;
  // Without dbus-daemon there is no bus of the test's own, and the test refuses to fall back to
  // the user's.
  if (bus.Address().isEmpty()) GTEST_SKIP() << "dbus-daemon is not installed";
  DesktopNotifications notifications(bus.Connect(QStringLiteral("window")));
  std::vector<QString> clicked;
  const auto notify = [&](const QString& body, bool critical) {
    notifications.Notify(
        {.summary = QStringLiteral("Out of limits"), .body = body, .critical = critical},
        [&clicked, body] { clicked.push_back(body); });
  };
  // Sent with no service to take it: nothing waits, nothing is clicked.
  notify(QStringLiteral("unheard"), true);
  // Gives the first Notify time to go out and fail while no service owns the name.
  QTest::qWait(100);

  FakeNotificationService service(bus.Connect(QStringLiteral("notification-service")));
  ASSERT_TRUE(service.Registered());
  notify(QStringLiteral("red"), true);
  notify(QStringLiteral("ok"), false);
  ASSERT_TRUE(QTest::qWaitFor([&] { return service.ShownSoFar().size() == 2; }, kWaitMs));
  // critical asks for urgency 2 and the plain one for 1, in the order sent.
  EXPECT_EQ(service.ShownSoFar()[0].urgency, 2);
  EXPECT_EQ(service.ShownSoFar()[1].urgency, 1);
  EXPECT_EQ(service.ShownSoFar()[0].summary, QStringLiteral("Out of limits"));

  // Ids follow arrival, so this clicks the notification whose body is "ok".
  service.Click(service.ShownSoFar()[1].id);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !clicked.empty(); }, kWaitMs));
  // An id the window never received must run no callback, which the final check proves by allowing
  // only "ok".
  service.Click(99);  // none of ours
  QTest::qWait(100);
  EXPECT_EQ(clicked, std::vector<QString>{QStringLiteral("ok")});
}

}  // namespace
}  // namespace zarvo
