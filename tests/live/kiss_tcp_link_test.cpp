#include "live/kiss_tcp_link.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

namespace zarvo {
namespace {

using namespace std::chrono_literals;

constexpr int kWaitMs = 5000;

// A link to a TNC on loopback that the test controls, with the notes it gave.
class KissTcpLinkTest : public ::testing::Test {
 protected:
  void Connect(const QHostAddress& where, const std::string& host) {
    ASSERT_TRUE(server_.listen(where, 0));
    link_ = std::make_unique<KissTcpLink>(TcpAddress{host, server_.serverPort()},
                                          RetryPauses{10ms, 40ms});
    QObject::connect(link_.get(), &TncLink::StateChanged,
                     [this](LinkState, const QString& note) { notes_ << note; });
    link_->Start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return server_.hasPendingConnections(); }, kWaitMs));
    tnc_ = server_.nextPendingConnection();
    ASSERT_TRUE(QTest::qWaitFor([&] { return link_->State() == LinkState::kConnected; }, kWaitMs));
  }

  QTcpServer server_;
  std::unique_ptr<KissTcpLink> link_;
  QTcpSocket* tnc_ = nullptr;
  QStringList notes_;
};

int SocketOption(int socket, int level, int option) {
  int value = -1;
  socklen_t size = sizeof value;
  EXPECT_EQ(::getsockopt(socket, level, option, &value, &size), 0);
  return value;
}

// A TNC that vanishes without a word cannot be made on loopback; what can be
// checked is that the kernel probes a quiet connection and gives up on it
// within a minute: 30 s of quiet, then 3 probes 10 s apart.
TEST_F(KissTcpLinkTest, ProbesAQuietConnectionSoADeadTncIsNoticed) {
  Connect(QHostAddress::LocalHost, "127.0.0.1");
  const int socket = link_->SocketDescriptor();
  ASSERT_GE(socket, 0);
  EXPECT_EQ(SocketOption(socket, SOL_SOCKET, SO_KEEPALIVE), 1);
  EXPECT_EQ(SocketOption(socket, IPPROTO_TCP, TCP_KEEPIDLE), 30);
  EXPECT_EQ(SocketOption(socket, IPPROTO_TCP, TCP_KEEPINTVL), 10);
  EXPECT_EQ(SocketOption(socket, IPPROTO_TCP, TCP_KEEPCNT), 3);
}

TEST_F(KissTcpLinkTest, TellsAResetFromAClose) {
  Connect(QHostAddress::LocalHost, "127.0.0.1");
  // No lingering: closing sends a reset instead of the orderly end.
  const linger reset{1, 0};
  ::setsockopt(static_cast<int>(tnc_->socketDescriptor()), SOL_SOCKET, SO_LINGER, &reset,
               sizeof reset);
  tnc_->close();
  ASSERT_TRUE(QTest::qWaitFor([&] { return link_->State() == LinkState::kRetrying; }, kWaitMs));
  EXPECT_EQ(notes_.back(),
            QStringLiteral("lost 127.0.0.1:%1: the TNC reset the connection; retrying")
                .arg(server_.serverPort()));

  ASSERT_TRUE(QTest::qWaitFor([&] { return server_.hasPendingConnections(); }, kWaitMs));
  tnc_ = server_.nextPendingConnection();
  ASSERT_TRUE(QTest::qWaitFor([&] { return link_->State() == LinkState::kConnected; }, kWaitMs));
  tnc_->disconnectFromHost();
  ASSERT_TRUE(QTest::qWaitFor([&] { return link_->State() == LinkState::kRetrying; }, kWaitMs));
  EXPECT_EQ(notes_.back(),
            QStringLiteral("lost 127.0.0.1:%1: the TNC closed the connection; retrying")
                .arg(server_.serverPort()));
}

TEST_F(KissTcpLinkTest, WritesAnIpv6AddressWithItsBrackets) {
  if (!QTcpServer().listen(QHostAddress::LocalHostIPv6, 0)) GTEST_SKIP() << "no IPv6 loopback";
  Connect(QHostAddress::LocalHostIPv6, "::1");
  EXPECT_EQ(notes_.back(), QStringLiteral("connected to [::1]:%1").arg(server_.serverPort()));
}

}  // namespace
}  // namespace zarvo
