// zarvo-decode's live modes as a user runs them: the real programs, a fake
// TNC on loopback, logs in a temporary folder.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <chrono>
#include <filesystem>
#include <fstream>

#include "archive/archive.h"
#include "archive/delivery_queue.h"
#include "decoder/utc_time.h"
#include "support/fake_http_server.h"
#include "support/fake_kiss_server.h"
#include "support/kiss_log_builder.h"

namespace zarvo {
namespace {

using testing::FakeKissServer;
using testing::KissLogBuilder;
using testing::TempFolder;

// Each wait gives the child process this long before the test fails; Terminate expects SIGTERM to
// end it within the same span.
constexpr int kWaitMs = 5000;

// Runs the real zarvo-decode as a child process and gathers its output into out_ and err_. These
// grow across waits until a test clears them, so a test that starts the program again must clear
// them first, or text from the earlier run still matches.
class LiveCommandTest : public ::testing::Test {
 protected:
  // Waits only for the start; outcomes are read later through the waits, Terminate or
  // waitForFinished.
  void Run(const QStringList& args) {
    decode_.start(QStringLiteral(ZARVO_DECODE), args);
    ASSERT_TRUE(decode_.waitForStarted(kWaitMs));
  }
  // Ends it as SIGTERM does, and gives its exit status.
  int Terminate() {
    decode_.terminate();
    EXPECT_TRUE(decode_.waitForFinished(kWaitMs)) << "SIGTERM must end it at once";
    return decode_.exitCode();
  }
  // Appends whatever stderr has gained on each poll and searches all of err_, so text printed
  // before this call counts as a match.
  bool WaitForError(const QString& part) {
    return QTest::qWaitFor(
        [&] {
          err_ += decode_.readAllStandardError();
          return err_.contains(part);
        },
        kWaitMs);
  }
  // count is the total number of newline-ended lines in out_, not the number of new ones:
  // WaitForLines(5) after WaitForLines(2) waits for three more.
  bool WaitForLines(int count) {
    return QTest::qWaitFor(
        [&] {
          out_ += decode_.readAllStandardOutput();
          return out_.count('\n') >= count;
        },
        kWaitMs);
  }

  TempFolder folder_;
  QProcess decode_;
  QString err_;
  QString out_;
};

// The first pass gives two lines; the frames appended later must appear as further lines without a
// restart. Index 4 is the fifth line, the last appended frame, checked by its leading fields.
TEST_F(LiveCommandTest, FollowsALogAsItGrows) {
  const std::filesystem::path log = folder_ / "pass.kss";
  KissLogBuilder().Pass(2).WriteTo(log);
  Run({"--follow", QString::fromStdString(log.string())});
  ASSERT_TRUE(WaitForLines(2)) << out_.toStdString();
  // std::ios::app appends without truncating, so the follower sees the same file grow rather than
  // one that was replaced.
  std::ofstream(log, std::ios::binary | std::ios::app) << KissLogBuilder().Pass(3, 7).bytes();
  ASSERT_TRUE(WaitForLines(5)) << out_.toStdString();
  EXPECT_TRUE(out_.split('\n')[4].startsWith("5\t2017-05-07 08:00:02\t")) << out_.toStdString();
  EXPECT_EQ(Terminate(), 0);
}

// A pipe would block the reader until a writer comes, and signals with it.
TEST_F(LiveCommandTest, RefusesToFollowAPipeAndStillEndsOnSigterm) {
  const std::filesystem::path pipe = folder_ / "pipe.kss";
  // mkfifo makes a named pipe at the path the program is told to follow.
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  Run({"--follow", QString::fromStdString(pipe.string())});
  ASSERT_TRUE(WaitForError("a pipe, not a log file that can be followed")) << err_.toStdString();
  EXPECT_EQ(Terminate(), 0);
  // Reads what stderr still held at exit, so the count below covers everything the run printed.
  err_ += decode_.readAllStandardError();
  EXPECT_EQ(err_.count("a pipe"), 1) << "said once, not at every look: " << err_.toStdString();
}

// One fake TNC serves all rows; DropClient ends each row so the next run connects afresh. Only
// "recorded" sends a frame; the others wait for the connection note, so the program is stopped
// after the link is up. /dev/null takes writes but refuses the sync, which alone turns the status
// to 1; with no --record and no frames, the status stays 0 and only a note is given.
TEST_F(LiveCommandTest, ExitStatusTellsWhetherEveryPacketWasRecorded) {
  FakeKissServer tnc;
  struct Case {
    std::string name;
    QString record;  // where --record points; empty: no --record
    int want_status;
    QString want_error;
  };
  const QString logs = QString::fromStdString(folder_.path().string());
  const Case cases[] = {
      {"recorded", logs + "/pass.kss", 0, "connected to"},
      {"nothing recorded and nothing received", "", 0,
       tnc.Address() + ": no telemetry frames were received"},
      {"a log that cannot be synced", "/dev/null", 1,
       "/dev/null could not be written to the disk: Invalid argument"},
  };
  for (const Case& row : cases) {
    err_.clear();
    QStringList args{"--listen", tnc.Address()};
    if (!row.record.isEmpty()) args << "--record" << row.record;
    Run(args);
    ASSERT_TRUE(tnc.WaitForClient()) << row.name;
    if (row.name == "recorded") {
      tnc.Send(QByteArray::fromStdString(KissLogBuilder().Pass(1).bytes()));
      ASSERT_TRUE(WaitForLines(1)) << row.name;
    } else {
      ASSERT_TRUE(WaitForError("connected to")) << row.name;
    }
    EXPECT_EQ(Terminate(), row.want_status) << row.name;
    err_ += decode_.readAllStandardError();
    EXPECT_TRUE(err_.contains(row.want_error)) << row.name << ": " << err_.toStdString();
    // This note must not appear in any row, not even the one that received nothing.
    EXPECT_FALSE(err_.contains("the log holds no telemetry")) << row.name;
    tnc.DropClient();
    out_.clear();
  }
}

// A pass at 6.92 V, then one that falls below red_low 6.0 and comes back. The regex needs the red
// note and the return note next to each other and in that order, each with a HH:MM:SS UTC time.
// After the run, the red note is counted once, so a state that holds is not repeated.
TEST_F(LiveCommandTest, TellsEachChangeOfAChannelsStateAgainstTheLimits) {
  const std::filesystem::path limits = folder_ / "limits.ini";
  std::ofstream(limits) << "[Batt Voltage]\nred_low = 6.0\n";
  FakeKissServer tnc;
  Run({"--listen", tnc.Address(), "--limits", QString::fromStdString(limits.string())});
  ASSERT_TRUE(tnc.WaitForClient());
  // Battery bytes 160 (6.92 V), then 138 (5.97 V: red) and 139 (6.01 V).
  tnc.Send(QByteArray::fromStdString(KissLogBuilder().Pass(1, 160).bytes()));
  ASSERT_TRUE(WaitForLines(1)) << out_.toStdString();
  tnc.Send(QByteArray::fromStdString(KissLogBuilder().Pass(2, 138).bytes()));
  ASSERT_TRUE(WaitForError("back within limits")) << err_.toStdString();
  // At the time of reception, which the live path stamps.
  const QRegularExpression changes(
      "zarvo-decode: Batt Voltage red: 5.97 V below 6.00 at \\d\\d:\\d\\d:\\d\\d UTC\n"
      "zarvo-decode: Batt Voltage back within limits: 6.01 V at \\d\\d:\\d\\d:\\d\\d UTC\n");
  EXPECT_TRUE(changes.match(err_).hasMatch()) << err_.toStdString();
  EXPECT_EQ(Terminate(), 0);
  err_ += decode_.readAllStandardError();
  EXPECT_EQ(err_.count("Batt Voltage red"), 1) << "once per change: " << err_.toStdString();
}

// The limits file is followed while it listens: a refused one is told and
// the limits before hold; a mended one, saved as editors do by a rename
// over the file, takes over from the next frame.
TEST_F(LiveCommandTest, FollowsTheLimitsFileKeepingTheLastGoodLimitsWhileItIsRefused) {
  const std::filesystem::path limits = folder_ / "limits.ini";
  // Writes a new file and renames it over limits.ini, so the watched path ends up pointing to a
  // different file instead of one changed in place.
  const auto save = [&](const char* text) {
    std::ofstream(folder_ / "limits.ini.new") << text;
    std::filesystem::rename(folder_ / "limits.ini.new", limits);
  };
  save("[Batt Voltage]\nred_low = 6.0\n");
  FakeKissServer tnc;
  Run({"--listen", tnc.Address(), "--limits", QString::fromStdString(limits.string())});
  ASSERT_TRUE(tnc.WaitForClient());
  const QByteArray red_frame = QByteArray::fromStdString(KissLogBuilder().Pass(1, 138).bytes());
  tnc.Send(red_frame);
  ASSERT_TRUE(WaitForError("Batt Voltage red: 5.97 V below 6.00")) << err_.toStdString();

  save("[Batt Voltage]\nred_low = 6.0\nred_high = 5\n");
  ASSERT_TRUE(WaitForError("; the limits read before hold")) << err_.toStdString();
  EXPECT_TRUE(
      err_.contains("zarvo-decode: " + QString::fromStdString(limits.string()) +
                    " line 3: red_low 6.0 is above red_high 5; the limits read before hold"))
      << err_.toStdString();
  // Under the refused file the red frame is still printed; no second red note may follow, since
  // its state under the held limits has not changed.
  tnc.Send(red_frame);
  ASSERT_TRUE(WaitForLines(2)) << out_.toStdString();

  // With red_low lowered to 5.5, the same 5.97 V frame is now within limits, so the next frame
  // yields "back within limits" instead of another red.
  save("[Batt Voltage]\nred_low = 5.5\n");
  ASSERT_TRUE(WaitForError("zarvo-decode: limits read anew from " +
                           QString::fromStdString(limits.string()) + "\n"))
      << err_.toStdString();
  tnc.Send(red_frame);
  ASSERT_TRUE(WaitForError("Batt Voltage back within limits: 5.97 V")) << err_.toStdString();
  EXPECT_EQ(err_.count("Batt Voltage red"), 1) << "still red under the limits that held";
  EXPECT_EQ(Terminate(), 0);
}

// A named limits file that is refused or missing ends the program with status 2 and a message
// starting with its path, before any connection. Unlike the default file, a named one must exist.
TEST_F(LiveCommandTest, ALimitsFileThatCannotBeUsedStopsItBeforeItListens) {
  const std::filesystem::path refused = folder_ / "refused.ini";
  std::ofstream(refused) << "[Batt Voltage]\nred_lo = 6.0\n";
  FakeKissServer tnc;
  for (const std::filesystem::path& limits : {refused, folder_ / "missing.ini"}) {
    Run({"--listen", tnc.Address(), "--limits", QString::fromStdString(limits.string())});
    ASSERT_TRUE(decode_.waitForFinished(kWaitMs)) << limits;
    EXPECT_EQ(decode_.exitCode(), 2) << limits;
    EXPECT_TRUE(QString(decode_.readAllStandardError())
                    .startsWith("zarvo-decode: " + QString::fromStdString(limits.string())))
        << limits;
    // Gives a connection that must never come 100 ms to show up.
    EXPECT_FALSE(tnc.WaitForClient(100)) << limits << ": nothing started";
  }
}

// Frames received with --archive-frames are in the archive, each a
// reception of this station's from the TNC; an archive that cannot be used
// is told and costs no printed frame.
TEST_F(LiveCommandTest, ArchivesEveryFrameAsItArrives) {
  FakeKissServer tnc;
  const QString archive = QString::fromStdString((folder_ / "archive.sqlite").string());
  Run({"--listen", tnc.Address(), "--archive-frames", "--archive", archive});
  ASSERT_TRUE(tnc.WaitForClient());
  tnc.Send(QByteArray::fromStdString(KissLogBuilder().Pass(3).bytes()));
  ASSERT_TRUE(WaitForLines(3)) << out_.toStdString();
  EXPECT_EQ(Terminate(), 0);

  QProcess passes;
  passes.start(QStringLiteral(ZARVO_DECODE), {"archive", "passes", "--archive", archive});
  ASSERT_TRUE(passes.waitForFinished(kWaitMs));
  // One pass of the three frames, at the time they came (UTC now).
  const QStringList pass = QString(passes.readAllStandardOutput()).trimmed().split('\t');
  ASSERT_EQ(pass.size(), 5) << pass.join('|').toStdString();
  EXPECT_EQ(pass[0], "1");
  EXPECT_EQ(pass[3], "3");
  EXPECT_EQ(pass[4], "tnc " + tnc.Address());

  // Plain text at the archive path. The run must still print the frame, report the archive by its
  // path and that no frame is archived, and exit 0.
  const QString not_a_database = QString::fromStdString((folder_ / "junk.sqlite").string());
  std::ofstream(not_a_database.toStdString()) << "no database at all";
  out_.clear();
  err_.clear();
  tnc.DropClient();
  Run({"--listen", tnc.Address(), "--archive-frames", "--archive", not_a_database});
  ASSERT_TRUE(tnc.WaitForClient());
  tnc.Send(QByteArray::fromStdString(KissLogBuilder().Pass(1).bytes()));
  ASSERT_TRUE(WaitForLines(1)) << out_.toStdString();
  EXPECT_EQ(Terminate(), 0);
  err_ += decode_.readAllStandardError();
  EXPECT_TRUE(err_.contains(not_a_database + " could not be")) << err_.toStdString();
  EXPECT_TRUE(err_.contains("no frame is archived")) << err_.toStdString();
}

// An import holds the archive's write lock for 15 s while a packet arrives
// every half second: each is stamped, printed and recorded as it comes, and
// the archive takes all of them once the lock is free.
TEST_F(LiveCommandTest, ABusyArchiveDelaysNoStamp) {
  FakeKissServer tnc;
  const std::string archive_path = folder_ / "archive.sqlite";
  // Opens the archive for writing; the ArchiveBatch built on it holds the write lock until holding
  // is reset.
  ArchiveOpening importer = Archive::Open(archive_path, ArchiveAccess::kWrite);
  ASSERT_EQ(importer.error, std::nullopt) << importer.error->Message();
  auto holding = std::make_unique<ArchiveBatch>(*importer.archive);

  const QString recorded = QString::fromStdString((folder_ / "rec.kss").string());
  Run({"--listen", tnc.Address(), "--record", recorded, "--archive-frames", "--archive",
       QString::fromStdString(archive_path)});
  ASSERT_TRUE(tnc.WaitForClient());
  constexpr int kPackets = 30;
  std::vector<UtcSeconds> sent;
  // Each packet differs in payload byte 9. Its send time, cut to whole seconds, is kept to compare
  // with the stamp printed for it.
  for (int i = 0; i < kPackets; ++i) {
    std::array<int, kPayloadByteCount> bytes{};
    bytes[9] = i;
    sent.push_back(
        std::chrono::time_point_cast<std::chrono::seconds>(std::chrono::system_clock::now()));
    tnc.Send(QByteArray::fromStdString(KissLogBuilder().Telemetry(bytes).bytes()));
    // 30 packets half a second apart take about 15 s, the span during which the lock is held.
    QTest::qWait(500);
  }
  ASSERT_TRUE(WaitForLines(kPackets)) << out_.toStdString();
  const QStringList lines = out_.split('\n', Qt::SkipEmptyParts);
  for (int i = 0; i < kPackets; ++i) {
    const std::optional<UtcSeconds> stamp = StampUtc(lines[i].section('\t', 1, 1).toStdString());
    ASSERT_TRUE(stamp.has_value()) << lines[i].toStdString();
    // A printed stamp more than a second from its send time would mean stamping waited on the
    // archive.
    EXPECT_LE(std::chrono::abs(*stamp - sent[i]), std::chrono::seconds(1))
        << "packet " << i << ": " << lines[i].toStdString();
  }
  // While the lock is held the program reports falling behind. Once the batch is gone it reports
  // catching up, and the archive ends with one reception per packet.
  ASSERT_TRUE(WaitForError("frames behind")) << err_.toStdString();

  holding.reset();  // the import ends
  ASSERT_TRUE(WaitForError("the archive takes frames again")) << err_.toStdString();
  EXPECT_EQ(Terminate(), 0);
  EXPECT_EQ(importer.archive->Counts().value.receptions, kPackets);
}

// --record into a folder that does not exist is refused before any connection: status 1 and a
// single stderr line, ending with the system's wording for the cause.
TEST_F(LiveCommandTest, ALogThatCannotBeRecordedEndsItAtOnce) {
  FakeKissServer tnc;
  const QString gone = QString::fromStdString((folder_ / "gone" / "pass.kss").string());
  Run({"--listen", tnc.Address(), "--record", gone});
  ASSERT_TRUE(decode_.waitForFinished(kWaitMs));
  EXPECT_EQ(decode_.exitCode(), 1);
  EXPECT_EQ(QString(decode_.readAllStandardError()),
            "zarvo-decode: " + gone + " could not be written: No such file or directory\n");
  EXPECT_FALSE(tnc.WaitForClient(100)) << "nothing started";
}

// Settings that cannot be used stop sharing before anything is sent or
// listened to; the password is never printed.
TEST_F(LiveCommandTest, SettingsThatCannotShareAreRefusedFirst) {
  // Each settings text is tried through share --once and through listening with --share. Both must
  // exit 2 naming the fault, keep the password out of stderr and never connect. The rows are: no
  // enabled destination, no callsign, latitude 91, a SiDS url with an ftp scheme, and a fault
  // named by its line.
  FakeKissServer tnc;
  const std::string archive = (folder_ / "archive.sqlite").string();
  const std::string config = (folder_ / "station.ini").string();
  const std::string influx =
      "[influx]\nenabled = yes\nurl = http://127.0.0.1:9/\n"
      "password = secret-word\n";
  struct Case {
    std::string settings;
    QString says;
  };
  const Case cases[] = {
      {"[station]\ncallsign = N0CALL\nlatitude = 49.7\nlongitude = 8.9\n",
       "enables no destination"},
      {"[station]\nlatitude = 49.7\nlongitude = 8.9\n" + influx, "callsign"},
      {"[station]\ncallsign = N0CALL\nlatitude = 91\nlongitude = 8.9\n" + influx, "latitude 91"},
      {"[station]\ncallsign = N0CALL\nlatitude = 49.7\nlongitude = 8.9\n"
       "[sids]\nenabled = yes\nurl = ftp://example.org/\nnorad_id = 1\n",
       "ftp://example.org/"},
      {"[station]\ncallsign = N0CALL\nheight = 3\n", "line 3"},
  };
  for (const Case& c : cases) {
    std::ofstream(config) << c.settings;
    const QStringList ways[] = {
        {"share", "--once", "--archive", QString::fromStdString(archive), "--config",
         QString::fromStdString(config)},
        {"--listen", tnc.Address(), "--archive-frames", "--share", "--archive",
         QString::fromStdString(archive), "--config", QString::fromStdString(config)},
    };
    for (const QStringList& args : ways) {
      Run(args);
      ASSERT_TRUE(decode_.waitForFinished(kWaitMs));
      const QString err = decode_.readAllStandardError();
      EXPECT_EQ(decode_.exitCode(), 2) << err.toStdString();
      EXPECT_TRUE(err.contains(c.says)) << c.says.toStdString() << ": " << err.toStdString();
      EXPECT_FALSE(err.contains("secret-word")) << err.toStdString();
      EXPECT_FALSE(tnc.WaitForClient(100)) << "nothing started";
    }
  }
}

// zarvo-decode share --once: what a destination could not take keeps
// waiting, and the exit status says so; the backlog is only told of.
TEST_F(LiveCommandTest, ShareOnceTellsWhatCouldNotBeSent) {
  // Frames imported from a log are backlog, not queued. A plain share --once sends nothing, exits
  // 0 and only tells of them. With --backlog they are queued and tried; the unreachable
  // destination leaves all 3 waiting and the status becomes 1.
  const std::string archive = (folder_ / "archive.sqlite").string();
  const std::filesystem::path log = folder_ / "pass.kss";
  KissLogBuilder().Pass(3).WriteTo(log);
  Run({"archive", "import", "--archive", QString::fromStdString(archive),
       QString::fromStdString(log.string())});
  ASSERT_TRUE(decode_.waitForFinished(kWaitMs));
  const std::string config = (folder_ / "station.ini").string();
  // Port 9 (discard) on loopback: nothing listens there.
  std::ofstream(config) << "[station]\ncallsign = N0CALL\nlocator = JN49fr\n"
                        << "[influx]\nenabled = yes\nurl = http://127.0.0.1:9\n";
  const QStringList share = {"share",     "--once",
                             "--archive", QString::fromStdString(archive),
                             "--config",  QString::fromStdString(config)};
  Run(share);
  ASSERT_TRUE(decode_.waitForFinished(kWaitMs));
  QString err = decode_.readAllStandardError();
  EXPECT_EQ(decode_.exitCode(), 0) << err.toStdString();
  EXPECT_TRUE(err.contains(
      "the archive holds 3 receptions of 2017-05-07 08:00:00 to 2017-05-07 "
      "08:00:02 from " +
      QString::fromStdString(log.string()) + " that were never queued; --backlog sends them"))
      << err.toStdString();

  Run(share + QStringList{"--backlog"});
  ASSERT_TRUE(decode_.waitForFinished(kWaitMs));
  err = decode_.readAllStandardError();
  EXPECT_EQ(decode_.exitCode(), 1) << err.toStdString();
  EXPECT_TRUE(err.contains("InfluxDB at http://127.0.0.1:9 cannot be reached"))
      << err.toStdString();
  // stdout holds only the summary line; why nothing was delivered goes to stderr.
  EXPECT_EQ(QString(decode_.readAllStandardOutput()),
            "InfluxDB: 0 delivered, 0 refused, 3 waiting\n");
}

// Frames heard while SiDS is enabled wait in the archive, --share or not;
// zarvo-decode share, run as a station service, sends them as they are
// there and ends on SIGTERM with how sharing stands.
TEST_F(LiveCommandTest, ShareRunsAsAServiceForWhatWasQueued) {
  // The fake SiDS answers 201 to everything. Listening without --share queues the two frames but
  // sends none. share, run without --once, then keeps running, sends them and prints a summary on
  // SIGTERM.
  testing::FakeHttpServer sids;
  sids.SetHandler([](const testing::FakeRequest&) { return testing::FakeAnswer::Of(201); });
  const QString archive = QString::fromStdString((folder_ / "archive.sqlite").string());
  const QString config = QString::fromStdString((folder_ / "station.ini").string());
  std::ofstream(config.toStdString())
      << "[station]\ncallsign = N0CALL\nlocator = JN49fr\n"
      << "[sids]\nenabled = yes\nurl = " << sids.Url() << "\nnorad_id = 99999\n";
  FakeKissServer tnc;
  Run({"--listen", tnc.Address(), "--archive-frames", "--archive", archive, "--config", config});
  ASSERT_TRUE(tnc.WaitForClient());
  tnc.Send(QByteArray::fromStdString(KissLogBuilder().Pass(2).bytes()));
  ASSERT_TRUE(WaitForLines(2)) << out_.toStdString();
  EXPECT_EQ(Terminate(), 0);
  EXPECT_TRUE(sids.Requests().empty()) << "queued, not sent, without --share";

  err_.clear();
  Run({"share", "--archive", archive, "--config", config});
  // Each queued frame is one request, so two requests mean the whole queue was sent.
  ASSERT_TRUE(QTest::qWaitFor([&] { return sids.Requests().size() == 2; }, kWaitMs));
  EXPECT_EQ(Terminate(), 0);
  err_ += decode_.readAllStandardError();
  EXPECT_TRUE(err_.contains("shared: 2 sent, 0 waiting, 0 refused")) << err_.toStdString();
}

// Following a log another program writes is this station's reception:
// frames appended after Follow began are queued for sharing as a TNC's are,
// and what the log held before is backlog.
TEST_F(LiveCommandTest, AFollowedLogsNewFramesAreQueuedForSharing) {
  // The two frames in the log when following begins count as backlog; the five appended later are
  // queued. So SiDS shows 5 waiting and a backlog of 2 receptions. No share runs, so the url where
  // nothing listens is never tried.
  const std::string archive = (folder_ / "archive.sqlite").string();
  const std::string config = (folder_ / "station.ini").string();
  std::ofstream(config) << "[station]\ncallsign = N0CALL\nlocator = JN49fr\n"
                        << "[sids]\nenabled = yes\nurl = http://127.0.0.1:9/\nnorad_id = 99999\n";
  const std::filesystem::path log = folder_ / "pass.kss";
  KissLogBuilder().Pass(2).WriteTo(log);
  Run({"--follow", QString::fromStdString(log.string()), "--archive-frames", "--archive",
       QString::fromStdString(archive), "--config", QString::fromStdString(config)});
  ASSERT_TRUE(WaitForLines(2)) << out_.toStdString();
  std::ofstream(log, std::ios::binary | std::ios::app) << KissLogBuilder().Pass(5, 7).bytes();
  ASSERT_TRUE(WaitForLines(7)) << out_.toStdString();
  EXPECT_EQ(Terminate(), 0);

  // Opened only after the program has exited, to read back its queue.
  ArchiveOpening opening = Archive::Open(archive, ArchiveAccess::kWrite);
  ASSERT_EQ(opening.error, std::nullopt);
  const DeliveryQueue queue(*opening.archive);
  EXPECT_EQ(queue.Counts("sids").value.waiting, 5);
  EXPECT_EQ(queue.BacklogOf("sids").value.receptions, 2);
}

// The share service follows its settings: a destination paused for a wrong
// address is tried at once with the mended one, and settings that cannot be
// used are told while those in use stay.
TEST_F(LiveCommandTest, ShareFollowsItsSettingsFile) {
  // The first url answers 405, which pauses SiDS after one request. A settings file with latitude
  // 91 is then refused while the settings in use stay. Writing the right url makes the service try
  // again at once, and both queued frames reach it.
  testing::FakeHttpServer wrong;
  wrong.SetHandler([](const testing::FakeRequest&) { return testing::FakeAnswer::Of(405); });
  testing::FakeHttpServer right;
  right.SetHandler([](const testing::FakeRequest&) { return testing::FakeAnswer::Of(201); });
  const QString archive = QString::fromStdString((folder_ / "archive.sqlite").string());
  const std::string config = (folder_ / "station.ini").string();
  const auto write_settings = [&config](const std::string& url) {
    std::ofstream(config + ".new")
        << "[station]\ncallsign = N0CALL\nlocator = JN49fr\n"
        << "[sids]\nenabled = yes\nurl = " << url << "\nnorad_id = 99999\n";
    std::filesystem::rename(config + ".new", config);  // as an editor saves
  };
  write_settings(wrong.Url());
  FakeKissServer tnc;
  Run({"--listen", tnc.Address(), "--archive-frames", "--archive", archive, "--config",
       QString::fromStdString(config)});
  ASSERT_TRUE(tnc.WaitForClient());
  tnc.Send(QByteArray::fromStdString(KissLogBuilder().Pass(2).bytes()));
  ASSERT_TRUE(WaitForLines(2)) << out_.toStdString();
  EXPECT_EQ(Terminate(), 0);

  err_.clear();
  Run({"share", "--archive", archive, "--config", QString::fromStdString(config)});
  ASSERT_TRUE(WaitForError("sharing with SiDS is paused")) << err_.toStdString();
  EXPECT_TRUE(err_.contains("answered 405")) << err_.toStdString();

  // Written in place rather than by rename, so a change made this way must be noticed too.
  std::ofstream(config) << "[station]\nlatitude = 91\n";
  ASSERT_TRUE(WaitForError("sharing goes on with the settings read before")) << err_.toStdString();
  write_settings(right.Url());
  ASSERT_TRUE(QTest::qWaitFor([&] { return right.Requests().size() == 2; }, kWaitMs));
  EXPECT_EQ(Terminate(), 0);
  err_ += decode_.readAllStandardError();
  EXPECT_TRUE(err_.contains("changed: sharing with the settings read anew")) << err_.toStdString();
  EXPECT_EQ(wrong.Requests().size(), 1u) << "405 pauses: nothing more went there";
}

// --orbit in a live mode: each line ends with the satellite's place; without
// elements the program ends before it follows anything.
TEST_F(LiveCommandTest, OrbitAddsThePlaceOrStopsBeforeItStarts) {
  // Without orbital elements in the archive, --orbit ends the program with status 1 before it
  // follows anything. Once the sample elements are added, each line has 3 + 34 fields and then
  // five for the place; index 3 + 34 + 2, the third of those five, must read sunlit or shadow.
  const QString archive = QString::fromStdString((folder_ / "archive.sqlite").string());
  const QString config = QString::fromStdString((folder_ / "station.ini").string());
  std::ofstream(config.toStdString()) << "[station]\nlatitude = 49.73145\nlongitude = 8.95564\n";
  const std::filesystem::path log = folder_ / "pass.kss";
  KissLogBuilder().Pass(2).WriteTo(log);
  const QString log_path = QString::fromStdString(log.string());
  QStringList follow = {"--follow", log_path, "--orbit"};
  follow << "--archive" << archive << "--config" << config;

  Run(follow);
  ASSERT_TRUE(decode_.waitForFinished(kWaitMs));
  EXPECT_EQ(decode_.exitCode(), 1);
  EXPECT_EQ(QString(decode_.readAllStandardError()),
            "zarvo-decode: no orbital elements in " + archive +
                "; add them with zarvo-decode orbit elements FILE\n");

  QProcess elements;
  elements.start(QStringLiteral(ZARVO_DECODE),
                 {"orbit", "elements", "--archive", archive, ZARVO_SAMPLE_ELEMENTS});
  ASSERT_TRUE(elements.waitForFinished(kWaitMs));
  ASSERT_EQ(elements.exitCode(), 0) << elements.readAllStandardError().toStdString();
  Run(follow);
  ASSERT_TRUE(WaitForLines(2)) << out_.toStdString();
  for (const QString& line : out_.split('\n', Qt::SkipEmptyParts)) {
    const QStringList fields = line.split('\t');
    ASSERT_EQ(fields.size(), 3 + 34 + 5) << line.toStdString();
    EXPECT_TRUE(fields[3 + 34 + 2] == "sunlit" || fields[3 + 34 + 2] == "shadow")
        << line.toStdString();
  }
  EXPECT_EQ(Terminate(), 0);
}

}  // namespace
}  // namespace zarvo
