#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <functional>
#include <map>

#include "commands/command_seams.h"

namespace zarvo {

// Notifications through the desktop's notification service
// (org.freedesktop.Notifications) on a bus. Every call is asynchronous: the
// window never waits for the service, nor notices when there is none.
class DesktopNotifications : public QObject {
  Q_OBJECT

 public:
  explicit DesktopNotifications(QDBusConnection bus, QObject* parent = nullptr);

  // Urgency critical (2) or normal (1); `clicked` runs when the user clicks
  // the notification (its "default" action).
  void Notify(const DesktopNotice& notice, std::function<void()> clicked);

 private slots:
  void OnActionInvoked(uint id, const QString& action);
  void OnClosed(uint id, uint reason);

 private:
  QDBusConnection bus_;
  std::map<uint, std::function<void()>> on_click_;  // by the service's id, while shown
};

}  // namespace zarvo
