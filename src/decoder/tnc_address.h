#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zarvo {

// Where a TNC is reached, as the user writes it.
struct TcpAddress {
  std::string host;  // an IPv6 host without its brackets
  std::uint16_t port = 0;

  // "HOST:PORT", an IPv6 host in brackets ("[::1]:8001"), as the user wrote it.
  std::string Text() const;
};
struct SerialAddress {
  std::string device;
  std::int32_t speed = 9600;
};

inline constexpr std::uint16_t kDirewolfKissPort = 8001;

// "HOST:PORT"; an IPv6 host in brackets ("[::1]:8001"). Nullopt when it is
// not one.
std::optional<TcpAddress> ParseTcpAddress(std::string_view text);
// "DEVICE" or "DEVICE:SPEED"; the speed is 9600 when it is not given.
std::optional<SerialAddress> ParseSerialAddress(std::string_view text);

}  // namespace zarvo
