/*
 * Checks that LiveReception takes KISS frames from a TNC link over TCP or a serial line, writes
 * each one with its time stamp to a log, and only then emits PacketReceived. The fixture's Listen
 * hooks the link's StateChanged and the reception's signals into plain vectors before calling
 * Start, and the tests then spin Qt's event loop until enough packets or the wanted link state
 * arrive. The tests drive a fake TNC through refused connects, noise, cut frames, oversized frames
 * and drops, and make log writing fail to see what is reported. A fixed or stepped clock makes
 * every stamp predictable.
 */
#include "live/live_reception.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <QTcpServer>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "live/kiss_serial_link.h"
#include "live/kiss_tcp_link.h"
#include "support/fake_kiss_server.h"

namespace zarvo {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::FakeKissServer;

// Bound for every event-loop wait, so a reception that never delivers fails the test instead of
// hanging it.
constexpr int kWaitMs = 5000;
// Short retry pauses, so several refused attempts and the later reconnect fit well inside one
// wait.
constexpr RetryPauses kQuickRetries{10ms, 40ms};
// The text that FixedClock's instant must come out as, since every fixture packet is stamped with
// it.
const std::string kStamp = "2026-12-13 03:04:05";

// Always returns the same instant, so every packet recorded in a fixture test carries kStamp.
std::chrono::system_clock::time_point FixedClock() {
  using namespace std::chrono;
  return sys_days{year{2026} / 12 / 13} + hours{3} + minutes{4} + seconds{5};
}

// Wraps text in FEND bytes with a zero byte after the opening one; Frame("ab") is the 5 bytes C0
// 00 'a' 'b' C0.
QByteArray Frame(const QByteArray& text) {
  return QByteArray("\xC0\x00", 2) + text + QByteArray("\xC0");
}

// Reads the whole file as bytes; a file that cannot be opened yields an empty string rather than
// an error.
std::string Contents(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), {}};
}

// Expected log bytes for a frame: mid(1, size - 2) keeps the zero byte and text, so Frame("ab")
// gives 00 'a' 'b', stamped with kStamp.
std::string Recorded(const QByteArray& frame) {
  const QByteArray inner = frame.mid(1, frame.size() - 2);  // without its FENDs
  return RecordedPacket(inner.toStdString(), kStamp);
}

// A reception from a fake TNC, with everything it tells gathered.
class LiveReceptionTest : public ::testing::Test {
 protected:
  // A folder named by process id keeps concurrent runs apart, and remove_all clears anything left
  // by an earlier run with the same id.
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("live_reception_" + std::to_string(getpid()));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    log_ = folder_ / "pass.kss";
  }
  // Ends the reception before the folder it records into is removed.
  void TearDown() override {
    reception_.reset();
    fs::remove_all(folder_);
  }

  // StateChanged is connected before the link moves into the reception, so even the first state
  // that Start causes is captured; Start's result is kept in start_error_ for tests that expect it
  // to fail.
  void Listen(std::unique_ptr<TncLink> link, const fs::path& log) {
    connect_states_ = QObject::connect(link.get(), &TncLink::StateChanged,
                                       [this](LinkState state, const QString& note) {
                                         states_.push_back(state);
                                         notes_ << note;
                                       });
    // The reception takes ownership of the link here; link.get() above was taken while the pointer
    // was still valid.
    reception_ = std::make_unique<LiveReception>(std::move(link), log.string(), FixedClock);
    // The check on the log runs inside the handler, so it sees the file as it was at the moment of
    // emission, and the &= keeps a single miss.
    QObject::connect(reception_.get(), &LiveReception::PacketReceived,
                     [this, log](const QByteArray& recorded, const QString& stamp) {
                       // On the disk before anyone is told of it.
                       on_disk_before_shown_ &= Contents(log).ends_with(recorded.toStdString());
                       EXPECT_EQ(stamp.toStdString(), kStamp);
                       packets_.push_back(recorded.toStdString());
                     });
    QObject::connect(reception_.get(), &LiveReception::RecordStateChanged,
                     [this](const QString& note) { record_notes_ << note; });
    // Holds nullopt when the log could be opened; otherwise it holds the error, which the start
    // tests inspect.
    start_error_ = reception_->Start();
  }

  void ListenTcp(quint16 port, const fs::path& log) {
    Listen(std::make_unique<KissTcpLink>(TcpAddress{"127.0.0.1", port}, kQuickRetries), log);
  }

  // Uses >= so a packet arriving beyond the count does not make the wait miss.
  bool WaitForPackets(std::size_t count) {
    return QTest::qWaitFor([&] { return packets_.size() >= count; }, kWaitMs);
  }
  // Polls the link's current state, not states_, so it also holds for a state reached again after
  // a drop.
  bool WaitForState(LinkState state) {
    return QTest::qWaitFor([&] { return reception_->Link().State() == state; }, kWaitMs);
  }

  fs::path folder_;
  fs::path log_;
  std::unique_ptr<LiveReception> reception_;
  std::optional<FileError> start_error_;
  // Kept so the lambda's connection has a handle for the fixture's lifetime.
  QMetaObject::Connection connect_states_;
  std::vector<LinkState> states_;
  QStringList notes_;
  QStringList record_notes_;
  std::vector<std::string> packets_;
  // Starts true and can only turn false, once any packet reached its listener before its bytes
  // ended the log.
  bool on_disk_before_shown_ = true;
};

TEST_F(LiveReceptionTest, RetriesUntilTheTncIsThereThenRecordsEachPacketBeforeHandingItOn) {
  quint16 port = 0;
  {
    // The probe closes when the block ends, which leaves a port that is known to be free, so
    // connecting to it is refused.
    QTcpServer probe;  // a port that is free, so connecting is refused
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    port = probe.serverPort();
  }
  ListenTcp(port, log_);
  ASSERT_TRUE(WaitForState(LinkState::kRetrying));
  QTest::qWait(100);  // several refused attempts: still one note

  // A TNC appears on the very port that was refused, so only the link's retrying can reach it.
  QTcpServer late_tnc;
  ASSERT_TRUE(late_tnc.listen(QHostAddress::LocalHost, port));
  ASSERT_TRUE(QTest::qWaitFor([&] { return late_tnc.hasPendingConnections(); }, kWaitMs));
  QTcpSocket* tnc = late_tnc.nextPendingConnection();
  ASSERT_TRUE(WaitForState(LinkState::kConnected));
  const QByteArray frame = Frame("packet one");
  tnc->write(frame);
  ASSERT_TRUE(WaitForPackets(1));

  // Exactly three states even after several refused attempts: a repeated refusal is not reported
  // again as kRetrying.
  EXPECT_EQ(states_,
            (std::vector{LinkState::kConnecting, LinkState::kRetrying, LinkState::kConnected}));
  // notes_[1] is the note sent with kRetrying, since states_ and notes_ grow together.
  EXPECT_TRUE(notes_[1].startsWith(QStringLiteral("cannot connect to 127.0.0.1:")))
      << notes_[1].toStdString();
  EXPECT_EQ(notes_[2], QStringLiteral("connected to 127.0.0.1:%1").arg(port));
  EXPECT_EQ(packets_, std::vector{Recorded(frame)});
  EXPECT_EQ(Contents(log_), Recorded(frame));
  EXPECT_TRUE(on_disk_before_shown_);
}

TEST_F(LiveReceptionTest, TakesGarbageTrickledBytesAndALineThatEndsMidFrame) {
  FakeKissServer tnc;
  ListenTcp(tnc.Port(), log_);
  ASSERT_TRUE(tnc.WaitForClient());
  const QByteArray first = Frame("first \xDB\xDC escaped");
  // The noise comes before any FEND, so it must be skipped and not spoil the frame that follows.
  tnc.Trickle("noise" + first);
  ASSERT_TRUE(WaitForPackets(1));
  // 12 bytes, FEND, zero and " cut short", with no closing FEND; this frame is still open when the
  // client is dropped.
  tnc.Send(QByteArray("\xC0\x00 cut short", 12));
  QTest::qWait(20);
  // After the drop the cut frame must be discarded, which the later check that only two packets
  // arrived confirms.
  tnc.DropClient();
  ASSERT_TRUE(WaitForState(LinkState::kRetrying));
  ASSERT_TRUE(tnc.WaitForClient());
  ASSERT_TRUE(WaitForState(LinkState::kConnected));
  const QByteArray second = Frame("second");
  tnc.Send(second);
  ASSERT_TRUE(WaitForPackets(2));

  EXPECT_EQ(packets_, (std::vector{Recorded(first), Recorded(second)}));
  EXPECT_EQ(Contents(log_), Recorded(first) + Recorded(second));
  EXPECT_TRUE(notes_.join('\n').contains(QStringLiteral("lost 127.0.0.1:")))
      << notes_.join('\n').toStdString();
}

TEST_F(LiveReceptionTest, DropsAnEndlessFrameAndGoesOn) {
  FakeKissServer tnc;
  long long dropped = 0;
  ListenTcp(tnc.Port(), log_);
  QObject::connect(reception_.get(), &LiveReception::FrameDropped,
                   [&](long long count) { dropped = count; });
  ASSERT_TRUE(tnc.WaitForClient());
  // Twice the live frame limit with no closing FEND, so the reception must give this frame up.
  tnc.Send(QByteArray("\xC0") + QByteArray(2 * kMaxLiveFrameBytes, 'x'));
  const QByteArray next = Frame("next");
  // This stream puts two FENDs in a row, and Frame's own opening FEND then begins "next".
  tnc.Send(QByteArray("\xC0") + next);  // the first FEND ends the endless frame
  ASSERT_TRUE(WaitForPackets(1));
  // FrameDropped reports a count, and exactly one frame went over the limit.
  EXPECT_EQ(dropped, 1);
  EXPECT_EQ(packets_, std::vector{Recorded(next)});
}

// With a log per UTC day, the packet stamped 23:59:59 ends one day's log and
// the one stamped 00:00:00 begins the next, each whole; a day's log that is
// there already is appended to.
TEST(DailyLogs, ChangeAtMidnightWithoutSplittingAPacket) {
  using namespace std::chrono;
  const fs::path folder = fs::temp_directory_path() / ("daily_logs_" + std::to_string(getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  std::ofstream(folder / "zarvo-20261213.kss", std::ios::binary) << "earlier";
  // Starts two seconds before midnight; each delivered packet adds 1 s, giving stamps of 23:59:58,
  // 23:59:59 and 00:00:00 on the next day.
  sys_seconds now = sys_days{year{2026} / 12 / 13} + hours{23} + minutes{59} + seconds{58};
  FakeKissServer tnc;
  // An empty log path, with the daily folder set just below by RecordDaily.
  LiveReception reception(
      std::make_unique<KissTcpLink>(TcpAddress{"127.0.0.1", tnc.Port()}, kQuickRetries), "",
      [&now] { return now; });
  reception.RecordDaily(folder.string());
  std::vector<std::string> packets;
  QStringList notes;
  QObject::connect(&reception, &LiveReception::PacketReceived,
                   [&](const QByteArray& recorded, const QString&) {
                     packets.push_back(recorded.toStdString());
                     now += 1s;  // the next packet a second later
                   });
  QObject::connect(&reception, &LiveReception::RecordStateChanged,
                   [&](const QString& note) { notes << note; });
  ASSERT_EQ(reception.Start(), std::nullopt);
  ASSERT_TRUE(tnc.WaitForClient());
  // Three packets in one piece of bytes, the second cut across two pieces.
  tnc.Send(Frame("one") + Frame("two").left(3));
  // Lets the first piece be read alone, so frame "two" really arrives split: left(3) is C0 00 't'
  // and mid(3) is "wo" C0.
  QTest::qWait(20);
  tnc.Send(Frame("two").mid(3) + Frame("three"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return packets.size() == 3; }, kWaitMs));
  reception.Stop();

  EXPECT_EQ(packets[0], RecordedPacket(std::string("\0one", 4), "2026-12-13 23:59:58"));
  EXPECT_EQ(packets[1], RecordedPacket(std::string("\0two", 4), "2026-12-13 23:59:59"));
  EXPECT_EQ(packets[2], RecordedPacket(std::string("\0three", 6), "2026-12-14 00:00:00"));
  // The existing "earlier" stays in front, since a day's log is appended to and not replaced.
  EXPECT_EQ(Contents(folder / "zarvo-20261213.kss"), "earlier" + packets[0] + packets[1]);
  EXPECT_EQ(Contents(folder / "zarvo-20261214.kss"), packets[2]);
  // Only one note: the first day's log is not announced, only the change to the new day's log.
  EXPECT_EQ(notes, QStringList{"recording into " +
                               QString::fromStdString((folder / "zarvo-20261214.kss").string())});
  EXPECT_FALSE(reception.RecordFailed());
  fs::remove_all(folder);
}

TEST_F(LiveReceptionTest, ALogThatCannotBeWrittenAtTheStartStartsNothing) {
  FakeKissServer tnc;
  // The folder "gone" is never created, so opening the log fails inside Start.
  const fs::path gone = folder_ / "gone" / "pass.kss";
  ListenTcp(tnc.Port(), gone);
  ASSERT_TRUE(start_error_);
  EXPECT_EQ(start_error_->Message(),
            gone.string() + " could not be written: No such file or directory");
  // A failed start leaves the link stopped, and the fake TNC sees no client within 100 ms.
  EXPECT_EQ(reception_->Link().State(), LinkState::kStopped);
  EXPECT_FALSE(tnc.WaitForClient(100));
}

TEST_F(LiveReceptionTest, ALogThatFailsLaterIsToldAndReceptionGoesOn) {
  FakeKissServer tnc;
  const fs::path logs = folder_ / "logs";
  const fs::path log = logs / "pass.kss";
  fs::create_directories(logs);
  ListenTcp(tnc.Port(), log);
  ASSERT_FALSE(start_error_);
  ASSERT_TRUE(tnc.WaitForClient());
  // The folder goes after a successful start, so the failure shows only when a packet is written.
  fs::remove_all(logs);
  tnc.Send(Frame("one"));
  ASSERT_TRUE(WaitForPackets(1));
  tnc.Send(Frame("two"));
  ASSERT_TRUE(WaitForPackets(2));
  // One note covers both lost packets: the second failure has the same reason and is not told
  // again.
  EXPECT_EQ(record_notes_,
            QStringList{QString::fromStdString(
                log.string() + " could not be written: No such file or directory (1 packet not "
                               "recorded)")});

  // Once the folder is back, the next write succeeds, and the note counts every packet lost
  // meanwhile, here 2.
  fs::create_directories(logs);
  const QByteArray three = Frame("three");
  tnc.Send(three);
  ASSERT_TRUE(WaitForPackets(3));
  ASSERT_EQ(record_notes_.size(), 2);
  EXPECT_EQ(record_notes_[1].toStdString(),
            log.string() + " is written again (2 packets could not be recorded)");
  EXPECT_EQ(Contents(log), Recorded(three));
  // Stays true after recovery, since packets were lost during this reception.
  EXPECT_TRUE(reception_->RecordFailed());
}

// Failing for another reason is news: the user mended the first one.
TEST_F(LiveReceptionTest, ALogThatFailsForANewReasonIsToldAgain) {
  FakeKissServer tnc;
  const fs::path logs = folder_ / "logs";
  const fs::path log = logs / "pass.kss";
  fs::create_directories(logs);
  ListenTcp(tnc.Port(), log);
  ASSERT_TRUE(tnc.WaitForClient());
  fs::remove_all(logs);
  tnc.Send(Frame("one"));
  ASSERT_TRUE(WaitForPackets(1));

  fs::create_directories(logs);
  // A symlink pointing at itself makes opening the log fail with a different error, so a second
  // note follows.
  fs::create_symlink(log, log);  // a link to itself where the log should be
  tnc.Send(Frame("two"));
  ASSERT_TRUE(WaitForPackets(2));
  tnc.Send(Frame("three"));
  ASSERT_TRUE(WaitForPackets(3));
  // The second note counts all losses so far (one then "two"), and "three", failing for the same
  // reason, adds no third note.
  EXPECT_EQ(
      record_notes_,
      (QStringList{QString::fromStdString(log.string() + " could not be written: No such file or "
                                                         "directory (1 packet not recorded)"),
                   QString::fromStdString(log.string() +
                                          " could not be written: Too many levels of symbolic "
                                          "links (2 packets not recorded)")}));
}

TEST_F(LiveReceptionTest, ReadsASerialLine) {
  // A pseudo-terminal pair: the link opens the slave side by its name, and bytes written to the
  // master arrive there.
  const int terminal = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(terminal, 0);
  ASSERT_EQ(grantpt(terminal), 0);
  ASSERT_EQ(unlockpt(terminal), 0);
  const QString device = QString::fromLocal8Bit(ptsname(terminal));
  Listen(std::make_unique<KissSerialLink>(device, 9600, kQuickRetries), log_);
  ASSERT_FALSE(start_error_);
  ASSERT_TRUE(WaitForState(LinkState::kConnected));
  const QByteArray frame = Frame("by wire");
  ASSERT_EQ(::write(terminal, frame.constData(), frame.size()), frame.size());
  ASSERT_TRUE(WaitForPackets(1));
  EXPECT_EQ(Contents(log_), Recorded(frame));
  // The first note names the device and baud rate as device:9600.
  EXPECT_EQ(notes_.front(), QStringLiteral("connecting to %1:9600").arg(device));
  ::close(terminal);
}

}  // namespace
}  // namespace zarvo
