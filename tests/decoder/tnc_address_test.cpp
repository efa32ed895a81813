/*
 * Tests the parsers for TNC addresses: TCP as host:port and serial as a device with an optional
 * speed.
 */
#include "decoder/tnc_address.h"

#include <gtest/gtest.h>

namespace zarvo {
namespace {

TEST(TncAddress, ReadsWhatTheUserWrites) {
  struct Case {
    const char* text;
    bool tcp_ok;
    const char* host;
    std::uint16_t port;
  };
  // An IPv6 host needs brackets. The port must be plain digits from 1 to 65535, with no sign or
  // trailing characters. Text writes an accepted address back exactly as given, brackets included.
  const Case tcp[] = {
      {"127.0.0.1:8001", true, "127.0.0.1", 8001},
      {"localhost:1", true, "localhost", 1},
      {"[::1]:8001", true, "::1", 8001},
      {"::1:8001", false, "", 0},
      {"127.0.0.1", false, "", 0},
      {":8001", false, "", 0},
      {"host:0", false, "", 0},
      {"host:65536", false, "", 0},
      {"host:80x", false, "", 0},
      {"host:+80", false, "", 0},
  };
  for (const Case& row : tcp) {
    const auto address = ParseTcpAddress(row.text);
    ASSERT_EQ(address.has_value(), row.tcp_ok) << row.text;
    if (!address) continue;
    EXPECT_EQ(address->host, row.host) << row.text;
    EXPECT_EQ(address->port, row.port) << row.text;
    EXPECT_EQ(address->Text(), row.text) << "written back as given";
  }

  // The speed is 9600 when none is given. A zero or non-numeric speed, or a missing device, is
  // rejected.
  EXPECT_EQ(ParseSerialAddress("/dev/ttyUSB0")->speed, 9600);
  EXPECT_EQ(ParseSerialAddress("/dev/ttyUSB0:19200")->speed, 19200);
  EXPECT_EQ(ParseSerialAddress("/dev/ttyUSB0:19200")->device, "/dev/ttyUSB0");
  EXPECT_FALSE(ParseSerialAddress("/dev/ttyUSB0:fast"));
  EXPECT_FALSE(ParseSerialAddress("/dev/ttyUSB0:0"));
  EXPECT_FALSE(ParseSerialAddress(":9600"));
}

}  // namespace
}  // namespace zarvo
