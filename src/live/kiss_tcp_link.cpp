#include "live/kiss_tcp_link.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

namespace zarvo {
namespace {

// Long enough for a slow network, short enough to retry a silent peer soon.
constexpr std::chrono::seconds kConnectTimeout{5};

// Probes after 30 s of quiet, 3 of them 10 s apart: a dead peer is noticed
// within a minute.
constexpr int kKeepAliveIdleSeconds = 30;
constexpr int kKeepAliveIntervalSeconds = 10;
constexpr int kKeepAliveProbes = 3;

void SetKeepAlive(qintptr socket) {
  const auto set = [socket](int level, int option, int value) {
    ::setsockopt(static_cast<int>(socket), level, option, &value, sizeof value);
  };
  set(SOL_SOCKET, SO_KEEPALIVE, 1);
  set(IPPROTO_TCP, TCP_KEEPIDLE, kKeepAliveIdleSeconds);
  set(IPPROTO_TCP, TCP_KEEPINTVL, kKeepAliveIntervalSeconds);
  set(IPPROTO_TCP, TCP_KEEPCNT, kKeepAliveProbes);
}

// Whether the peer reset the connection rather than closing it: Qt reports
// both as "closed", but the kernel still knows while the socket is open.
bool WasReset(qintptr socket) {
  if (socket < 0) return false;
  int error = 0;
  socklen_t size = sizeof error;
  if (::getsockopt(static_cast<int>(socket), SOL_SOCKET, SO_ERROR, &error, &size) == 0 &&
      error == ECONNRESET) {
    return true;
  }
  tcp_info info{};
  size = sizeof info;
  return ::getsockopt(static_cast<int>(socket), IPPROTO_TCP, TCP_INFO, &info, &size) == 0 &&
         info.tcpi_state == TCP_CLOSE;
}

}  // namespace

KissTcpLink::KissTcpLink(TcpAddress address, RetryPauses pauses, QObject* parent)
    : TncLink(pauses, parent), address_(std::move(address)) {
  connect_timer_.setSingleShot(true);
  connect(&connect_timer_, &QTimer::timeout, this,
          [this] { Failed(QStringLiteral("no answer within %1 s").arg(kConnectTimeout.count())); });
  connect(&socket_, &QTcpSocket::connected, this, [this] {
    connect_timer_.stop();
    SetKeepAlive(socket_.socketDescriptor());
    Opened();
  });
  connect(&socket_, &QTcpSocket::readyRead, this, &KissTcpLink::ReadAll);
  connect(&socket_, &QTcpSocket::errorOccurred, this, &KissTcpLink::OnError);
  connect(&socket_, &QTcpSocket::disconnected, this, [this] {
    ReadAll();
    Failed(QStringLiteral("the TNC closed the connection"));
  });
}

KissTcpLink::~KissTcpLink() {
  // Closing on destruction reports the end; nothing may act on it any more.
  QObject::disconnect(&socket_, nullptr, this, nullptr);
}

QString KissTcpLink::Peer() const { return QString::fromStdString(address_.Text()); }

void KissTcpLink::Open() {
  connect_timer_.start(kConnectTimeout);
  socket_.connectToHost(QString::fromStdString(address_.host), address_.port, QIODevice::ReadOnly);
}

void KissTcpLink::Close() {
  connect_timer_.stop();
  socket_.abort();
}

void KissTcpLink::ReadAll() {
  if (socket_.bytesAvailable() > 0) emit Received(socket_.readAll());
}

void KissTcpLink::OnError() {
  const bool reset = socket_.error() == QAbstractSocket::RemoteHostClosedError &&
                     WasReset(socket_.socketDescriptor());
  ReadAll();  // bytes that came before the end still count
  if (reset) {
    Failed(QStringLiteral("the TNC reset the connection"));
  } else if (socket_.error() == QAbstractSocket::RemoteHostClosedError) {
    Failed(QStringLiteral("the TNC closed the connection"));
  } else {
    Failed(socket_.errorString());
  }
}

}  // namespace zarvo
