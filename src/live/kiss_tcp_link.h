#pragma once

#include <QTcpSocket>
#include <QTimer>

#include "decoder/tnc_address.h"
#include "live/tnc_link.h"

namespace zarvo {

// KISS over TCP, as Direwolf and other software TNCs offer it (port 8001).
// TCP keepalive probes a connection that has been quiet for a while, so a TNC
// that vanished without closing it (a machine switched off, a cable pulled)
// is noticed within about a minute; a TNC that is merely quiet between
// passes answers the probes and stays connected.
class KissTcpLink : public TncLink {
  Q_OBJECT

 public:
  explicit KissTcpLink(TcpAddress address, RetryPauses pauses = {}, QObject* parent = nullptr);
  ~KissTcpLink() override;

  QString Peer() const override;
  // The connection's socket, -1 when there is none.
  qintptr SocketDescriptor() const { return socket_.socketDescriptor(); }

 private:
  void Open() override;
  void Close() override;
  void ReadAll();
  void OnError();

  TcpAddress address_;
  QTcpSocket socket_;
  QTimer connect_timer_;  // a peer that never answers counts as a failure
};

}  // namespace zarvo
