/*
 * Parses the TNC addresses a user types. TCP takes HOST:PORT, an IPv6 host in brackets; a serial
 * line takes DEVICE or DEVICE:SPEED. Both split at the last colon and check the number with
 * WholeNumber.
 */
#include "decoder/tnc_address.h"

#include <charconv>

namespace zarvo {
namespace {

// A whole decimal number from `low` to `high`, nothing else.
template <class Number>
std::optional<Number> WholeNumber(std::string_view text, long long low, long long high) {
  long long value = 0;
  // from_chars takes no '+' and no blanks; for "80x" it stops at the 'x', so `end` falls short and
  // the text is refused.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < low ||
      value > high) {
    return std::nullopt;
  }
  return static_cast<Number>(value);
}

}  // namespace

std::string TcpAddress::Text() const {
  const std::string port_text = ":" + std::to_string(port);
  // A host holding a colon is IPv6 and gets its brackets back, so ParseTcpAddress reads this text
  // again.
  if (host.find(':') != std::string::npos) return "[" + host + "]" + port_text;
  return host + port_text;
}

std::optional<TcpAddress> ParseTcpAddress(std::string_view text) {
  // The last colon splits "[::1]:8001" into "[::1]" and "8001"; a colon at 0 leaves no host.
  const std::size_t colon = text.rfind(':');
  if (colon == std::string_view::npos || colon == 0) return std::nullopt;
  std::string_view host = text.substr(0, colon);
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
    host = host.substr(1, host.size() - 2);
  } else if (host.find(':') != std::string_view::npos) {
    return std::nullopt;  // an IPv6 host needs its brackets
  }
  const auto port = WholeNumber<std::uint16_t>(text.substr(colon + 1), 1, 65535);
  // "[]:8001" strips to an empty host and is refused here.
  if (!port || host.empty()) return std::nullopt;
  return TcpAddress{std::string(host), *port};
}

std::optional<SerialAddress> ParseSerialAddress(std::string_view text) {
  SerialAddress address;
  address.device = std::string(text);
  // Without a colon the whole text is the device and the speed stays 9600; "/dev/ttyS0:" has an
  // empty speed and fails.
  if (const std::size_t colon = text.rfind(':'); colon != std::string_view::npos) {
    const auto speed = WholeNumber<std::int32_t>(text.substr(colon + 1), 1, 0x7fffffff);
    if (!speed) return std::nullopt;
    address.device = std::string(text.substr(0, colon));
    address.speed = *speed;
  }
  if (address.device.empty()) return std::nullopt;
  return address;
}

}  // namespace zarvo
