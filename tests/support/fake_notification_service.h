/*
 * Stands in for the desktop notification service on a D-Bus connection it is handed. The
 * constructor mounts this object at the service path and claims the well-known name, and
 * handleMessage then records each well-formed Notify call as a Shown and replies with a new id.
 * Click sends an ActionInvoked signal from that same path, so the client under test sees what a
 * user's click would send. Registered() tells whether the name was won; until it is, no Notify can
 * reach this object.
 */
#pragma once

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QStringList>
#include <QVariantMap>
#include <vector>

namespace zarvo::testing {

// The desktop's notification service (org.freedesktop.Notifications) on a
// bus: keeps what it was asked to show, and clicks a notification as the
// user would.
class FakeNotificationService : public QDBusVirtualObject {
 public:
  // One recorded Notify call. id is the value the reply carried, so it is the one Click must be
  // given.
  struct Shown {
    uint id = 0;
    QString summary;
    QString body;
    QStringList actions;
    int urgency = -1;  // none given
  };

  explicit FakeNotificationService(QDBusConnection bus) : bus_(std::move(bus)) {
    bus_.registerVirtualObject(kPath, this);
    // This stays false when the name cannot be claimed on this bus, so tests assert it before
    // waiting for calls.
    registered_ = bus_.registerService(QStringLiteral("org.freedesktop.Notifications"));
  }
  ~FakeNotificationService() override { bus_.unregisterObject(kPath); }

  bool Registered() const { return registered_; }
  const std::vector<Shown>& ShownSoFar() const { return shown_; }

  // The user clicks the notification: its "default" action.
  void Click(uint id) {
    QDBusMessage signal = QDBusMessage::createSignal(
        kPath, QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("ActionInvoked"));
    signal << id << QStringLiteral("default");
    bus_.send(signal);
  }

  QString introspect(const QString&) const override { return {}; }

  // Any other member, or a Notify without exactly eight arguments, is returned as not handled and
  // is neither recorded nor answered here. Only summary, body, actions and hints (arguments 3 to
  // 6) are kept.
  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    if (message.member() != QLatin1String("Notify")) return false;
    const QList<QVariant> arguments = message.arguments();
    if (arguments.size() != 8) return false;
    // Ids count up in order of arrival: the third Notify gets 3, whatever replaces-id it asked
    // for.
    Shown shown{.id = static_cast<uint>(shown_.size() + 1),
                .summary = arguments[3].toString(),
                .body = arguments[4].toString(),
                .actions = arguments[5].toStringList(),
                .urgency = -1};
    const QVariantMap hints = qdbus_cast<QVariantMap>(arguments[6]);
    if (hints.contains(QStringLiteral("urgency"))) {
      QVariant urgency = hints.value(QStringLiteral("urgency"));
      // The hint can still be wrapped in a D-Bus variant. Unwrapping it first lets a byte 2 read
      // as urgency 2 instead of failing the conversion.
      if (urgency.canConvert<QDBusVariant>()) urgency = urgency.value<QDBusVariant>().variant();
      shown.urgency = urgency.toInt();
    }
    shown_.push_back(shown);
    // The reply carries the new id, which the client keeps so it can match a later ActionInvoked
    // to this notification.
    connection.send(message.createReply(QVariant::fromValue(shown.id)));
    return true;
  }

 private:
  inline static const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
  QDBusConnection bus_;
  bool registered_ = false;
  std::vector<Shown> shown_;
};

}  // namespace zarvo::testing
