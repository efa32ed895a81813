#include "live/kiss_tcp_link.h"

#include "live/tnc_address.h"

namespace zarvo {
namespace {

// Long enough for a slow network, short enough to retry a silent peer soon.
constexpr std::chrono::seconds kConnectTimeout{5};

}  // namespace

KissTcpLink::KissTcpLink(QString host, quint16 port, RetryPauses pauses, QObject* parent)
    : TncLink(pauses, parent), host_(std::move(host)), port_(port) {
  connect_timer_.setSingleShot(true);
  connect(&connect_timer_, &QTimer::timeout, this,
          [this] { Failed(QStringLiteral("no answer within %1 s").arg(kConnectTimeout.count())); });
  connect(&socket_, &QTcpSocket::connected, this, [this] {
    connect_timer_.stop();
    Opened();
  });
  connect(&socket_, &QTcpSocket::readyRead, this, &KissTcpLink::ReadAll);
  connect(&socket_, &QTcpSocket::errorOccurred, this, [this] {
    ReadAll();  // bytes that came before the end still count
    Failed(socket_.errorString());
  });
  connect(&socket_, &QTcpSocket::disconnected, this, [this] {
    ReadAll();
    Failed(QStringLiteral("the TNC closed the connection"));
  });
}

std::unique_ptr<KissTcpLink> KissTcpLink::ForAddress(const QString& host_port) {
  const std::optional<TcpAddress> address = ParseTcpAddress(host_port);
  if (!address) return nullptr;
  return std::make_unique<KissTcpLink>(address->host, address->port);
}

KissTcpLink::~KissTcpLink() {
  // Closing on destruction reports the end; nothing may act on it any more.
  QObject::disconnect(&socket_, nullptr, this, nullptr);
}

QString KissTcpLink::Peer() const { return QStringLiteral("%1:%2").arg(host_).arg(port_); }

void KissTcpLink::Open() {
  connect_timer_.start(kConnectTimeout);
  socket_.connectToHost(host_, port_, QIODevice::ReadOnly);
}

void KissTcpLink::Close() {
  connect_timer_.stop();
  socket_.abort();
}

void KissTcpLink::ReadAll() {
  if (socket_.bytesAvailable() > 0) emit Received(socket_.readAll());
}

}  // namespace zarvo
