#pragma once

#include <QTcpSocket>
#include <QTimer>
#include <memory>

#include "live/tnc_link.h"

namespace zarvo {

// KISS over TCP, as Direwolf and other software TNCs offer it (port 8001).
class KissTcpLink : public TncLink {
  Q_OBJECT

 public:
  KissTcpLink(QString host, quint16 port, RetryPauses pauses = {}, QObject* parent = nullptr);
  // A link to "HOST:PORT" as the user writes it; null when it is no address.
  static std::unique_ptr<KissTcpLink> ForAddress(const QString& host_port);

  ~KissTcpLink() override;

  QString Peer() const override;

 private:
  void Open() override;
  void Close() override;
  void ReadAll();

  QString host_;
  quint16 port_;
  QTcpSocket socket_;
  QTimer connect_timer_;  // a peer that never answers counts as a failure
};

}  // namespace zarvo
