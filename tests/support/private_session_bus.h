#pragma once

#include <QDBusConnection>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

namespace zarvo::testing {

// A D-Bus session bus of the test's own (dbus-daemon --session), so that no
// test reaches the user's desktop; DBUS_SESSION_BUS_ADDRESS names it while
// it runs. Address() is empty where dbus-daemon is not installed.
class PrivateSessionBus {
 public:
  PrivateSessionBus() {
    const QString program = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    if (program.isEmpty()) return;
    daemon_.start(program, {QStringLiteral("--session"), QStringLiteral("--nofork"),
                            QStringLiteral("--nopidfile"), QStringLiteral("--print-address=1")});
    if (!daemon_.waitForStarted(5000)) return;
    while (!daemon_.canReadLine() && daemon_.waitForReadyRead(5000)) {
    }
    address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
    before_ = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    qputenv("DBUS_SESSION_BUS_ADDRESS", address_.toUtf8());
  }
  ~PrivateSessionBus() {
    for (const QString& name : names_) QDBusConnection::disconnectFromBus(name);
    if (daemon_.state() == QProcess::NotRunning) return;
    qputenv("DBUS_SESSION_BUS_ADDRESS", before_);
    daemon_.kill();
    daemon_.waitForFinished(5000);
  }
  PrivateSessionBus(const PrivateSessionBus&) = delete;
  PrivateSessionBus& operator=(const PrivateSessionBus&) = delete;

  const QString& Address() const { return address_; }
  // A connection of its own, as another program would have; `name` tells
  // it apart (Qt keeps named connections for the process's life, so each
  // bus names its own).
  QDBusConnection Connect(const QString& name) {
    names_ << name + QLatin1Char('@') + address_;
    return QDBusConnection::connectToBus(address_, names_.back());
  }

 private:
  QProcess daemon_;
  QString address_;
  QByteArray before_;
  QStringList names_;
};

}  // namespace zarvo::testing
