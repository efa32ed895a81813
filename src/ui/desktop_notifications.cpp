/*
 * Sends desktop notifications over the bus and runs a callback when one is clicked. Notify sends
 * its call without waiting; when the service answers with an id, the callback is stored under that
 * id. The service's ActionInvoked signal runs the stored callback for a "default" action, and
 * NotificationClosed drops it, so on_click_ holds only notifications still shown, up to
 * kRememberedClicks of them.
 */
#include "ui/desktop_notifications.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>

namespace zarvo {
namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
constexpr uchar kNormal = 1;
constexpr uchar kCritical = 2;
// Clicked notifications are few; one never closed is forgotten after these.
constexpr std::size_t kRememberedClicks = 200;

}  // namespace

DesktopNotifications::DesktopNotifications(QDBusConnection bus, QObject* parent)
    : QObject(parent), bus_(std::move(bus)) {
  // Subscribed once for the object's life; with no service on the bus these signals simply never
  // arrive.
  bus_.connect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), this,
               SLOT(OnActionInvoked(uint, QString)));
  bus_.connect(kService, kPath, kInterface, QStringLiteral("NotificationClosed"), this,
               SLOT(OnClosed(uint, uint)));
}

void DesktopNotifications::Notify(const DesktopNotice& notice, std::function<void()> clicked) {
  QDBusMessage call =
      QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
  const QVariantMap hints{
      {QStringLiteral("urgency"), QVariant::fromValue(notice.critical ? kCritical : kNormal)},
      {QStringLiteral("desktop-entry"), QStringLiteral("org.zarvo.TelemetryDecoder")},
  };
  // Notify's arguments in order: application name, replaces-id 0 for a new notification, icon
  // name, summary, body, actions as id/label pairs, hints, and -1 to let the service choose the
  // timeout.
  call << QStringLiteral("ZARVO FM Telemetry Decoder") << uint{0} << QStringLiteral("zarvo-decoder")
       << notice.summary << notice.body
       << QStringList{QStringLiteral("default"), QStringLiteral("Show")} << hints << int{-1};
  auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this,
          [this, clicked = std::move(clicked)](QDBusPendingCallWatcher* finished) {
            finished->deleteLater();
            const QDBusPendingReply<uint> reply = *finished;
            // A failed call or an empty callback stores nothing; when the map is full, the entry
            // with the lowest id is dropped to make room.
            if (reply.isError() || !clicked) return;
            if (on_click_.size() >= kRememberedClicks) on_click_.erase(on_click_.begin());
            on_click_[reply.value()] = clicked;
          });
}

void DesktopNotifications::OnActionInvoked(uint id, const QString& action) {
  if (action != QLatin1String("default")) return;
  const auto found = on_click_.find(id);
  if (found != on_click_.end()) found->second();
}

void DesktopNotifications::OnClosed(uint id, uint) { on_click_.erase(id); }

}  // namespace zarvo
