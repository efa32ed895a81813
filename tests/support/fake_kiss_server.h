#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

namespace zarvo::testing {

// A KISS TCP server on loopback, on a port the system picks, standing in for
// a TNC. Every wait is bounded.
class FakeKissServer {
 public:
  FakeKissServer() { server_.listen(QHostAddress::LocalHost, 0); }

  quint16 Port() const { return server_.serverPort(); }
  QString Address() const { return QStringLiteral("127.0.0.1:%1").arg(Port()); }

  bool WaitForClient(int timeout_ms = 5000) {
    if (client_ && client_->state() == QAbstractSocket::ConnectedState) return true;
    if (!QTest::qWaitFor([this] { return server_.hasPendingConnections(); }, timeout_ms)) {
      return false;
    }
    client_ = server_.nextPendingConnection();
    return client_ != nullptr;
  }

  void Send(const QByteArray& bytes) {
    client_->write(bytes);
    client_->flush();
  }

  // One byte per event-loop pass, as a slow line delivers them.
  void Trickle(const QByteArray& bytes) {
    for (char byte : bytes) {
      Send(QByteArray(1, byte));
      QTest::qWait(1);
    }
  }

  void DropClient() {
    if (client_) client_->disconnectFromHost();
    client_ = nullptr;
  }

  void Close() {
    DropClient();
    server_.close();
  }

 private:
  QTcpServer server_;
  QPointer<QTcpSocket> client_;
};

}  // namespace zarvo::testing
