/*
 * Turns what a user writes for a TNC into a TCP host and port or a serial device and speed,
 * returning nullopt for text that fits neither form.
 */
#include "live/tnc_address.h"

namespace zarvo {

std::optional<TcpAddress> ParseTcpAddress(const QString& text) {
  // The last colon splits the host from the port, so "[::1]:8001" splits before 8001. No colon, or
  // one at index 0, leaves no host.
  const qsizetype colon = text.lastIndexOf(QLatin1Char(':'));
  if (colon <= 0) return std::nullopt;
  QString host = text.left(colon);
  if (host.startsWith(QLatin1Char('[')) && host.endsWith(QLatin1Char(']'))) {
    host = host.mid(1, host.size() - 2);
  } else if (host.contains(QLatin1Char(':'))) {
    return std::nullopt;  // an IPv6 host needs its brackets
  }
  bool ok = false;
  const uint port = text.mid(colon + 1).toUInt(&ok);
  // toUInt fails on an empty or non-numeric port; 0 and anything above 65535 are outside a port's
  // range.
  if (!ok || port == 0 || port > 65535 || host.isEmpty()) return std::nullopt;
  return TcpAddress{host, static_cast<quint16>(port)};
}

std::optional<SerialAddress> ParseSerialAddress(const QString& text) {
  SerialAddress address;
  address.device = text;
  // Without a colon the whole text is the device and the speed stays 9600. "/dev/ttyUSB0:19200"
  // gives the device /dev/ttyUSB0 at 19200.
  const qsizetype colon = text.lastIndexOf(QLatin1Char(':'));
  if (colon >= 0) {
    bool ok = false;
    const int speed = text.mid(colon + 1).toInt(&ok);
    if (!ok || speed <= 0) return std::nullopt;
    address.device = text.left(colon);
    address.speed = speed;
  }
  if (address.device.isEmpty()) return std::nullopt;
  return address;
}

}  // namespace zarvo
