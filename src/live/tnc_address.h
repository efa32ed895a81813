#pragma once

#include <QString>
#include <optional>

namespace zarvo {

// Where a TNC is reached, as the user writes it.
struct TcpAddress {
  QString host;
  quint16 port = 0;
};
struct SerialAddress {
  QString device;
  qint32 speed = 9600;
};

inline constexpr quint16 kDirewolfKissPort = 8001;

// "HOST:PORT"; an IPv6 host in brackets ("[::1]:8001"). Nullopt when it is
// not one.
std::optional<TcpAddress> ParseTcpAddress(const QString& text);
// "DEVICE" or "DEVICE:SPEED"; the speed is 9600 when it is not given.
std::optional<SerialAddress> ParseSerialAddress(const QString& text);

}  // namespace zarvo
