#pragma once

#include <QHostAddress>
#include <QSocketNotifier>
#include <QTimer>
#include <memory>

#include "decoder/file_descriptor.h"
#include "decoder/tnc_address.h"
#include "live/tnc_link.h"

namespace zarvo {

// KISS over TCP, as Direwolf and other software TNCs offer it (port 8001).
// TCP keepalive probes a connection that has been quiet for a while, so a TNC
// that vanished without closing it (a machine switched off, a cable pulled)
// is noticed within about a minute; a TNC that is merely quiet between
// passes answers the probes and stays connected. The socket is read
// directly, so a connection the TNC reset is told apart from one it closed.
class KissTcpLink : public TncLink {
  Q_OBJECT

 public:
  explicit KissTcpLink(TcpAddress address, RetryPauses pauses = {}, QObject* parent = nullptr);
  ~KissTcpLink() override;

  QString Peer() const override;
  // The connection's socket, -1 when there is none.
  int SocketDescriptor() const { return socket_ ? socket_->get() : -1; }

 private:
  void Open() override;
  void Close() override;
  void ConnectTo(const QHostAddress& host);
  void OnConnectDone();
  void ReadAvailable();
  void DropNotifier();

  TcpAddress address_;
  std::unique_ptr<FileDescriptor> socket_;
  std::unique_ptr<QSocketNotifier> notifier_;
  QTimer connect_timer_;  // a peer that never answers counts as a failure
  int lookup_id_ = -1;    // a host name being looked up
};

}  // namespace zarvo
