#pragma once

#include <QSerialPort>

#include "live/tnc_link.h"

namespace zarvo {

// KISS over a serial line, as hardware TNCs offer it (8 data bits, no
// parity, one stop bit, no flow control).
class KissSerialLink : public TncLink {
  Q_OBJECT

 public:
  KissSerialLink(QString device, qint32 speed, RetryPauses pauses = {}, QObject* parent = nullptr);

  ~KissSerialLink() override;

  QString Peer() const override;

 private:
  void Open() override;
  void Close() override;

  QString device_;
  qint32 speed_;
  QSerialPort port_;
};

}  // namespace zarvo
