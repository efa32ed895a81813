/*
 * KissTcpLink connects to a TNC over TCP using a non-blocking socket. Open starts a connect
 * timeout and resolves the host, directly when it is a numeric address and otherwise through
 * QHostInfo. ConnectTo starts the connect and waits for the socket to become writable.
 * OnConnectDone checks the outcome, turns on keepalive and switches the notifier to reading, and
 * ReadAvailable drains the socket into Received. Failures go to Failed. Close stops the timer,
 * aborts a pending lookup, drops the notifier and releases the socket, and the destructor calls
 * Close.
 */
#include "live/kiss_tcp_link.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <QHostInfo>
#include <cerrno>
#include <cstring>

namespace zarvo {
namespace {

// Long enough for a slow network, short enough to retry a silent peer soon.
constexpr std::chrono::seconds kConnectTimeout{5};

// Probes after 30 s of quiet, 3 of them 10 s apart: a dead peer is noticed
// within a minute.
constexpr int kKeepAliveIdleSeconds = 30;
constexpr int kKeepAliveIntervalSeconds = 10;
constexpr int kKeepAliveProbes = 3;

void SetKeepAlive(int socket) {
  const auto set = [socket](int level, int option, int value) {
    ::setsockopt(socket, level, option, &value, sizeof value);
  };
  set(SOL_SOCKET, SO_KEEPALIVE, 1);
  set(IPPROTO_TCP, TCP_KEEPIDLE, kKeepAliveIdleSeconds);
  set(IPPROTO_TCP, TCP_KEEPINTVL, kKeepAliveIntervalSeconds);
  set(IPPROTO_TCP, TCP_KEEPCNT, kKeepAliveProbes);
}

QString SystemReason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

}  // namespace

KissTcpLink::KissTcpLink(TcpAddress address, RetryPauses pauses, QObject* parent)
    : TncLink(pauses, parent), address_(std::move(address)) {
  connect_timer_.setSingleShot(true);
  // Single-shot, so each Open gets one timeout, which stops once the connection is made.
  connect(&connect_timer_, &QTimer::timeout, this,
          [this] { Failed(QStringLiteral("no answer within %1 s").arg(kConnectTimeout.count())); });
}

KissTcpLink::~KissTcpLink() { Close(); }

QString KissTcpLink::Peer() const { return QString::fromStdString(address_.Text()); }

void KissTcpLink::Open() {
  connect_timer_.start(kConnectTimeout);
  const QString host = QString::fromStdString(address_.host);
  // A numeric address needs no lookup.
  if (QHostAddress numeric; numeric.setAddress(host)) {
    ConnectTo(numeric);
    return;
  }
  // The lookup id is kept so that Close can abort the lookup; the callback clears it as soon as it
  // runs.
  lookup_id_ = QHostInfo::lookupHost(host, this, [this](const QHostInfo& info) {
    lookup_id_ = -1;
    if (info.error() != QHostInfo::NoError || info.addresses().isEmpty()) {
      Failed(info.errorString());
      return;
    }
    // Only the first address of the lookup is tried.
    ConnectTo(info.addresses().front());
  });
}

void KissTcpLink::ConnectTo(const QHostAddress& host) {
  // Zeroed so that every field not set below is 0.
  sockaddr_storage storage{};
  socklen_t size = 0;
  if (host.protocol() == QAbstractSocket::IPv6Protocol) {
    auto& ipv6 = reinterpret_cast<sockaddr_in6&>(storage);
    ipv6.sin6_family = AF_INET6;
    ipv6.sin6_port = htons(address_.port);
    const Q_IPV6ADDR bytes = host.toIPv6Address();
    std::memcpy(&ipv6.sin6_addr, &bytes, sizeof bytes);
    size = sizeof ipv6;
  } else {
    auto& ipv4 = reinterpret_cast<sockaddr_in&>(storage);
    ipv4.sin_family = AF_INET;
    ipv4.sin_port = htons(address_.port);
    // toIPv4Address gives the address in host order, so it is converted to network order here.
    ipv4.sin_addr.s_addr = htonl(host.toIPv4Address());
    size = sizeof ipv4;
  }
  const int fd = ::socket(storage.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    Failed(SystemReason(errno));
    return;
  }
  // The descriptor is given its owner before connect, so it is held even when connect fails.
  socket_ = std::make_unique<FileDescriptor>(fd);
  // EINPROGRESS is the normal result for a non-blocking connect; the outcome is known later.
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&storage), size) != 0 &&
      errno != EINPROGRESS) {
    Failed(SystemReason(errno));
    return;
  }
  // The socket becomes writable once the connect has finished, whether it succeeded or failed.
  notifier_ = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Write);
  connect(notifier_.get(), &QSocketNotifier::activated, this, &KissTcpLink::OnConnectDone);
}

void KissTcpLink::OnConnectDone() {
  int error = 0;
  socklen_t size = sizeof error;
  // SO_ERROR holds the outcome of the connect; if getsockopt itself fails, its errno is the reason
  // instead.
  if (::getsockopt(socket_->get(), SOL_SOCKET, SO_ERROR, &error, &size) != 0) error = errno;
  if (error != 0) {
    Failed(SystemReason(error));
    return;
  }
  connect_timer_.stop();
  SetKeepAlive(socket_->get());
  // The write notifier is dropped before the read notifier replaces it.
  DropNotifier();
  notifier_ = std::make_unique<QSocketNotifier>(socket_->get(), QSocketNotifier::Read);
  connect(notifier_.get(), &QSocketNotifier::activated, this, &KissTcpLink::ReadAvailable);
  Opened();
}

void KissTcpLink::ReadAvailable() {
  // Everything the kernel holds now, then the way the connection ended, if
  // it did: bytes that came before the end still count.
  QByteArray received;
  char buffer[64 * 1024];
  for (;;) {
    const ssize_t count = ::recv(socket_->get(), buffer, sizeof buffer, 0);
    if (count > 0) {
      received.append(buffer, count);
      continue;
    }
    // recv returns 0 when the peer closed the connection; that case has no errno to read.
    const int error = count == 0 ? 0 : errno;
    if (error == EINTR) continue;
    // Bytes read before the connection ended are passed on before the end is reported.
    if (!received.isEmpty()) emit Received(received);
    // Nothing more to read for now, and the connection is still up.
    if (error == EAGAIN || error == EWOULDBLOCK) return;
    if (count == 0) {
      Failed(QStringLiteral("the TNC closed the connection"));
    } else if (error == ECONNRESET) {
      Failed(QStringLiteral("the TNC reset the connection"));
    } else {
      Failed(SystemReason(error));
    }
    return;
  }
}

void KissTcpLink::Close() {
  connect_timer_.stop();
  if (lookup_id_ >= 0) QHostInfo::abortHostLookup(lookup_id_);
  lookup_id_ = -1;
  DropNotifier();
  socket_.reset();
}

void KissTcpLink::DropNotifier() {
  if (!notifier_) return;
  // It may be the notifier whose signal is running now.
  notifier_->setEnabled(false);
  // deleteLater defers the notifier's destruction until control is back in the event loop.
  notifier_.release()->deleteLater();
}

}  // namespace zarvo
