/*
 * Checks the recorder that appends received packets to a log file, each after a frame holding its
 * reception stamp, and how it behaves when the file or disk fails. Packet builds a telemetry
 * packet with a chosen battery byte, and ReadBack reads a log through the loader, so each test can
 * see what reached the disk by stamp and battery value. The tests cover stamp and daily-path text,
 * a path that cannot be opened, a write cut short by a file size limit, a log or folder removed
 * while recording, and a sync that fails. Across appends the recorder keeps a failed state, an
 * error and a count of packets not recorded, which the note functions put into words.
 */
#include "decoder/kiss_recorder.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "decoder/frame_table.h"
#include "decoder/log_loader.h"
#include "support/child_process.h"
#include "support/kiss_log_builder.h"

namespace zarvo {
namespace {

namespace fs = std::filesystem;

// A telemetry packet as a TNC sends it, with payload byte 10 (the battery) set.
std::string Packet(int battery_byte) {
  std::array<int, kPayloadByteCount> bytes{};
  // Index 9 is the tenth byte, counting from zero.
  bytes[9] = battery_byte;
  const std::string framed = testing::KissLogBuilder().Telemetry(bytes).bytes();
  // The builder wraps the frame in one FEND at each end, so a 100-byte result gives the 98 bytes
  // from index 1.
  return framed.substr(1, framed.size() - 2);  // without its FENDs
}

// Each telemetry frame the log reads back as: its stamp and battery byte.
std::vector<std::string> ReadBack(const fs::path& log) {
  FrameTable table;
  LogLoader loader(table);
  std::vector<std::string> frames;
  loader.ReadKissFile(log.string(), [&](const TelemetryOutcome& frame) {
    // Each byte shows as two hex characters, so the 9 bytes before the battery take 18 characters.
    // Battery 4 reads back as "04".
    frames.push_back(std::string(frame.stamp) + " " +
                     std::string(frame.payload_text.substr(18, 2)));
  });
  return frames;
}

TEST(KissRecorder, WritesTheStampFrameThenThePacketAsReceived) {
  using namespace std::chrono;
  using namespace std::string_literals;
  const auto received = sys_days{year{2026} / 12 / 13} + hours{3} + minutes{4} + seconds{5};
  EXPECT_EQ(ReceptionStampText(received), "2026-12-13 03:04:05");
  EXPECT_EQ(DailyLogPath("/var/lib/zarvo", received), "/var/lib/zarvo/zarvo-20261213.kss");
  // A trailing slash is not doubled. Adding 21 hours to 03:04:05 gives 00:04:05 on the next day,
  // so the file name moves to 20261214.
  EXPECT_EQ(DailyLogPath("logs/", received + hours{21}), "logs/zarvo-20261214.kss");
  // The stamp goes into a frame of its own, a zero type byte and then the text. The packet follows
  // between FENDs with its bytes unchanged, so the DB DC pair is not escaped again.
  EXPECT_EQ(RecordedPacket("\x00\xDB\xDC"s
                           "A",
                           "2026-12-13 03:04:05"),
            "\xC0\x00"s
            "2026-12-13 03:04:05\xC0\xC0\x00\xDB\xDC"s
            "A\xC0"s);
}

TEST(KissRecorder, APathThatCannotBeWrittenIsKnownAtOpen) {
  const testing::TempFolder temp;
  // The "gone" folder is never made, so Open fails with ENOENT.
  KissRecorder recorder((temp / "gone" / "pass.kss").string());
  const auto error = recorder.Open();
  ASSERT_TRUE(error);
  // The message is the path, " could not be written: " and the system's error text.
  EXPECT_EQ(error->Message(), (temp / "gone" / "pass.kss").string() +
                                  " could not be written: No such file or directory");
}

// A file size limit stands in for a full disk: the write that crosses it is
// cut short, the next ones fail, as on a disk that fills up mid-packet.
TEST(KissRecorder, ATornPacketIsCutBackAndCounted) {
  const testing::TempFolder temp;
  const fs::path log = temp / "pass.kss";
  // Runs in a child process so that the size limit and the ignored signal do not reach the test
  // process. The result is the string the lambda returns.
  const auto told = testing::RunInChild([&] {
    // A write past RLIMIT_FSIZE raises SIGXFSZ, which kills the process by default. With the
    // signal ignored, the write fails with EFBIG ("File too large") instead.
    std::signal(SIGXFSZ, SIG_IGN);
    KissRecorder recorder(log.string());
    if (recorder.Open()) return std::string("cannot open");
    std::string outcome;
    const auto append = [&](const char* stamp, int battery) {
      const RecordResult result = recorder.Append(RecordedPacket(Packet(battery), stamp));
      outcome += result == RecordResult::kFailed ? "F" : "W";
    };
    append("2026-12-13 03:00:00", 1);
    // The limit is 60 bytes beyond the first packet, so the next packet, which is longer, gets
    // only its first 60 bytes written.
    const rlimit full{static_cast<rlim_t>(fs::file_size(log) + 60), RLIM_INFINITY};
    ::setrlimit(RLIMIT_FSIZE, &full);
    append("2026-12-13 03:00:01", 2);  // torn at 60 bytes
    // The file is already at its limit, so this append writes nothing and fails.
    append("2026-12-13 03:00:02", 3);
    outcome.append(" ").append(RecordFailedNote(recorder));
    const rlimit room{RLIM_INFINITY, RLIM_INFINITY};
    ::setrlimit(RLIMIT_FSIZE, &room);
    append("2026-12-13 03:00:03", 4);
    outcome.append(" ").append(RecordResumedNote(recorder));
    // Failed stays true after a later write succeeds. The expected result ends with "failed".
    outcome += recorder.Failed() ? " failed" : " whole";
    return outcome;
  });
  ASSERT_TRUE(told);
  EXPECT_EQ(*told, "WFF " + log.string() +
                       " could not be written: File too large (2 packets not recorded)W " +
                       log.string() + " is written again (2 packets could not be recorded) failed");
  // The torn packet's 60 bytes were cut back, so packet 4 follows packet 1 directly and no partial
  // frame sits in between.
  EXPECT_EQ(ReadBack(log),
            (std::vector<std::string>{"2026-12-13 03:00:00 01", "2026-12-13 03:00:03 04"}));
}

TEST(KissRecorder, ARemovedLogOrFolderIsNoticedAndMadeAgain) {
  const testing::TempFolder temp;
  const fs::path folder = temp / "logs";
  const fs::path log = folder / "pass.kss";
  fs::create_directories(folder);
  KissRecorder recorder(log.string());
  ASSERT_FALSE(recorder.Open());
  EXPECT_EQ(recorder.Append(RecordedPacket(Packet(1), "2026-12-13 03:00:00")),
            RecordResult::kWritten);

  // The next Append finds the file gone and makes a new one at the same path. Packet 1 goes with
  // the old file, so only packet 2 reads back.
  fs::remove(log);
  EXPECT_EQ(recorder.Append(RecordedPacket(Packet(2), "2026-12-13 03:00:01")),
            RecordResult::kWrittenToNewFile);
  EXPECT_EQ(RecordNewFileNote(recorder),
            log.string() + " was removed or replaced; recording into a new " + log.string());
  EXPECT_EQ(ReadBack(log), std::vector<std::string>{"2026-12-13 03:00:01 02"});

  // With the folder gone too, the append cannot make a file. It fails, and Error carries ENOENT.
  fs::remove_all(folder);
  EXPECT_EQ(recorder.Append(RecordedPacket(Packet(3), "2026-12-13 03:00:02")),
            RecordResult::kFailed);
  ASSERT_TRUE(recorder.Error());
  EXPECT_EQ(recorder.Error()->Message(),
            log.string() + " could not be written: No such file or directory");

  fs::create_directories(folder);  // each packet tries again
  // Once the folder exists again, the append succeeds and reports plain kWritten. Error is
  // cleared, and the lost packet 3 stays counted as unrecorded.
  EXPECT_EQ(recorder.Append(RecordedPacket(Packet(4), "2026-12-13 03:00:03")),
            RecordResult::kWritten);
  EXPECT_FALSE(recorder.Error());
  EXPECT_EQ(recorder.UnrecordedCount(), 1);
  // With a count of 1 the note says "packet", not "packets".
  EXPECT_EQ(RecordLostNote(recorder), log.string() + ": 1 packet could not be recorded");
  EXPECT_EQ(ReadBack(log), std::vector<std::string>{"2026-12-13 03:00:03 04"});
}

TEST(KissRecorder, AFailedSyncIsAFailedRecording) {
  KissRecorder recorder("/dev/null");  // takes writes but cannot be synced
  ASSERT_FALSE(recorder.Open());
  EXPECT_EQ(recorder.Append("A"), RecordResult::kWritten);
  // Sync on /dev/null fails with EINVAL. That failure also leaves Failed true.
  const auto error = recorder.Sync();
  ASSERT_TRUE(error);
  EXPECT_EQ(error->Message(), "/dev/null could not be written to the disk: Invalid argument");
  EXPECT_TRUE(recorder.Failed());
}

}  // namespace
}  // namespace zarvo
