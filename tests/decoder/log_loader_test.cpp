/*
 * Checks LogLoader, which parses KISS bytes into telemetry frames, stores them in a FrameTable and
 * tells an observer of each one. A stream opens with StartStream, is fed as raw bytes through Feed
 * or as whole frames through FeedFrame, and closes with FinishStream, which returns the LogRead
 * counts. The tests check that frames are told as they arrive, that the latest stamp applies to
 * the frames after it and outlasts StartLoad, that frames past the table's capacity are counted
 * but numbered 0, and the wording of LogReadNotice.
 */
#include "decoder/log_loader.h"

#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include "support/kiss_log_builder.h"

namespace zarvo {
namespace {

using testing::KissLogBuilder;
using testing::TempFolder;

// One KISS frame as a TNC hands it over: type byte, text, no FENDs.
std::string FrameOf(const std::string& text) { return std::string(1, '\0') + text; }

// With '0' or 'F' the 80 fill characters are hex digits. With 'z' they are not, and the frame is
// told with hex_payload false.
std::string TelemetryText(char fill) { return std::string(16, 'H') + std::string(80, fill); }

struct Heard {
  int frame_number;
  bool hex_payload;
  std::string stamp;

  bool operator==(const Heard&) const = default;
};

TEST(LogLoader, TellsEachFrameOfAStreamAsItArrives) {
  FrameTable table;
  LogLoader loader(table);
  std::vector<Heard> heard;
  const TelemetryObserver observer = [&heard](const TelemetryOutcome& frame) {
    heard.push_back({frame.frame_number, frame.hex_payload, std::string(frame.stamp)});
  };
  loader.StartLoad();
  // The name given here comes back as read.path.
  loader.StartStream("tnc");
  // Byte by byte: a stamp, then a frame split anywhere.
  const std::string bytes = KissLogBuilder().Stamp("2017-05-07 08:47:28").bytes() + "\xC0" +
                            FrameOf(TelemetryText('0')) + "\xC0";
  // Even with the frame split at every byte, it is told once. The stamp frame itself is never told
  // to the observer.
  for (const char byte : bytes) loader.Feed(std::string_view(&byte, 1), observer);
  ASSERT_EQ(heard.size(), 1u);
  // Whole frames, as a TNC on the network delivers them.
  loader.FeedFrame(FrameOf(TelemetryText('z')), observer);
  // A frame whose text is a date-time counts as a stamp and applies to the frames after it.
  loader.FeedFrame(FrameOf("2017-05-07 08:48:00"), observer);
  loader.FeedFrame(FrameOf(TelemetryText('F')), observer);
  const LogRead read = loader.FinishStream(observer);

  const std::vector<Heard> want = {{1, true, "2017-05-07 08:47:28"},
                                   {2, false, "2017-05-07 08:47:28"},
                                   {3, true, "2017-05-07 08:48:00"}};
  EXPECT_EQ(heard, want);
  EXPECT_EQ(read.path, "tnc");
  EXPECT_EQ(read.telemetry_frames, 3);
  EXPECT_EQ(read.kept, 3);
  EXPECT_EQ(read.not_hex, 1);
  EXPECT_EQ(read.stamps, 2);
  EXPECT_FALSE(read.cut_short);
  // Frames are numbered from 1, so frame 3 holds the second stamp.
  EXPECT_EQ(table.Frames(3).Stamp(), "2017-05-07 08:48:00");
}

TEST(LogLoader, FramesBeyondTheTableAreToldAsNotKept) {
  FrameTable table;
  LogLoader loader(table);
  loader.StartStream("tnc");
  // This fills the table to exactly kCapacity frames.
  for (int i = 0; i < FrameTable::kCapacity; ++i) loader.FeedFrame(FrameOf(TelemetryText('1')));
  int told = -1;
  loader.FeedFrame(FrameOf(TelemetryText('2')),
                   [&told](const TelemetryOutcome& frame) { told = frame.frame_number; });
  // A frame that does not fit in the table is told with frame number 0.
  EXPECT_EQ(told, 0);
  const LogRead read = loader.FinishStream();
  EXPECT_EQ(read.kept, FrameTable::kCapacity);
  EXPECT_EQ(read.not_kept, 1);
  // The leading space lets the note be appended after other text. One frame takes the singular,
  // and zero gives an empty string.
  EXPECT_EQ(NotKeptNote(read.not_kept), " (1 telemetry frame beyond 1000 not kept)");
  EXPECT_EQ(NotKeptNote(2), " (2 telemetry frames beyond 1000 not kept)");
  EXPECT_EQ(NotKeptNote(0), "");
}

TEST(LogLoader, TheLatestStampCarriesOverToTheNextLoad) {
  const TempFolder folder;
  KissLogBuilder().Pass(2).WriteTo(folder / "first.kss");
  // This log holds one telemetry frame and no stamp.
  const std::string unstamped = "\xC0" + FrameOf(TelemetryText('0')) + "\xC0";
  std::ofstream(folder / "second.kss", std::ios::binary) << unstamped;

  FrameTable table;
  LogLoader loader(table);
  loader.StartLoad();
  ASSERT_FALSE(loader.ReadKissFile((folder / "first.kss").string()).error);
  // The table ends up with only the second file's frame, so StartLoad cleared the first load's
  // frames but kept its latest stamp.
  loader.StartLoad();
  const LogRead read = loader.ReadKissFile((folder / "second.kss").string());
  ASSERT_FALSE(read.error);
  ASSERT_EQ(table.FrameCount(), 1);
  EXPECT_EQ(table.Frames(1).Stamp(), "2017-05-07 08:00:01");
  // The count covers only stamps read in this file, so the carried stamp counts as 0.
  EXPECT_EQ(read.stamps, 0);
}

TEST(LogLoader, NoticesSayWhatWentWrongWithALog) {
  struct Row {
    std::string name;
    LogRead read;
    std::string want;
  };
  const auto read_of = [](long long telemetry, long long not_hex, bool cut_short) {
    LogRead read;
    read.path = "/logs/a.kss";
    read.telemetry_frames = telemetry;
    read.kept = telemetry;
    read.not_hex = not_hex;
    read.cut_short = cut_short;
    return read;
  };
  // When the log holds nothing and is also cut short, the no-telemetry note comes first and the
  // two are joined with "; ".
  const Row rows[] = {
      {"a good log", read_of(5, 0, false), ""},
      {"no telemetry", read_of(0, 0, false), "/logs/a.kss: the log holds no telemetry frames"},
      {"another satellite", read_of(5, 2, false),
       "/logs/a.kss: 2 of 5 telemetry frames hold no hex payload, so their values mean nothing "
       "(a log of another satellite?)"},
      {"cut short", read_of(5, 0, true), "/logs/a.kss: the log ends inside a frame (cut short?)"},
      {"cut short with nothing in it", read_of(0, 0, true),
       "/logs/a.kss: the log holds no telemetry frames; the log ends inside a frame (cut short?)"},
  };
  for (const Row& row : rows) EXPECT_EQ(LogReadNotice(row.read), row.want) << row.name;
}

}  // namespace
}  // namespace zarvo
