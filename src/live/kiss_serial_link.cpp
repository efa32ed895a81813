/*
 * KissSerialLink opens its serial device read-only with fixed line settings and passes each chunk
 * of bytes it reads to Received. Port errors raised while the port is open are reported to Failed,
 * after any bytes still waiting have been passed on.
 */
#include "live/kiss_serial_link.h"

namespace zarvo {

KissSerialLink::KissSerialLink(QString device, qint32 speed, RetryPauses pauses, QObject* parent)
    : TncLink(pauses, parent), device_(std::move(device)), speed_(speed) {
  connect(&port_, &QSerialPort::readyRead, this, [this] { emit Received(port_.readAll()); });
  connect(&port_, &QSerialPort::errorOccurred, this, [this](QSerialPort::SerialPortError error) {
    // Errors when the port is not open are ignored; a failed open is reported by Open itself.
    if (error == QSerialPort::NoError || !port_.isOpen()) return;
    // Bytes that arrived before the error are passed on first.
    if (port_.bytesAvailable() > 0) emit Received(port_.readAll());
    Failed(port_.errorString());
  });
}

KissSerialLink::~KissSerialLink() {
  // Closing on destruction reports the end; nothing may act on it any more.
  QObject::disconnect(&port_, nullptr, this, nullptr);
}

QString KissSerialLink::Peer() const { return QStringLiteral("%1:%2").arg(device_).arg(speed_); }

void KissSerialLink::Open() {
  port_.setPortName(device_);
  if (!port_.open(QIODevice::ReadOnly)) {
    Failed(port_.errorString());
    return;
  }
  // The line settings are applied after the port has opened.
  port_.setBaudRate(speed_);
  port_.setDataBits(QSerialPort::Data8);
  port_.setParity(QSerialPort::NoParity);
  port_.setStopBits(QSerialPort::OneStop);
  port_.setFlowControl(QSerialPort::NoFlowControl);
  Opened();
}

void KissSerialLink::Close() {
  if (port_.isOpen()) port_.close();
}

}  // namespace zarvo
