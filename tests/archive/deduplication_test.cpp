/*
 * Checks that the archive keeps each frame once and each reception once. Most tests build KISS
 * logs or ArchiveBatch entries from stamps and payload texts, import them step by step and compare
 * the new and total frame and reception counts. Others cover frames whose keys collide, a single
 * long batch checked row for row against one batch per entry, frames that are not archived, the
 * time a frame gets from its stamps or on-board clock, and receptions given back exactly as
 * received and in id order.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <vector>

#include "archive/archive.h"
#include "archive/archive_import.h"
#include "archive/received_frame.h"
#include "archive_test_support.h"
#include "decoder/kiss_reader.h"
#include "decoder/utc_time.h"
#include "support/kiss_log_builder.h"

namespace zarvo {
namespace {

using testing::ClockedBytes;
using testing::FrameText;
using testing::KissFrame;
using testing::OpenForWriting;
using testing::PayloadDigits;
using testing::TempFolder;

// Three payloads whose on-board clocks read 08:47:00, 08:47:05 and 08:47:10, so three different
// frames.
const std::string kFirst = PayloadDigits(ClockedBytes(8, 47, 0));
const std::string kSecond = PayloadDigits(ClockedBytes(8, 47, 5));
const std::string kThird = PayloadDigits(ClockedBytes(8, 47, 10));

// A log written from its frames in order: texts that read as stamps are
// stamps, any other is the payload digits (and tail) of a telemetry frame.
struct Log {
  std::string name;
  std::vector<std::string> frames;
};

// One import and the new frames and receptions it must report.
struct Step {
  Log log;
  long long want_new_frames;
  long long want_new_receptions;
};

// A sequence of imports into one fresh archive, and the totals it must hold after the last.
struct DeduplicationCase {
  const char* name;
  std::vector<Step> steps;
  long long want_frames;
  long long want_receptions;
};

TEST(Deduplication, KeepsEachFrameOnceAndEachReceptionOnce) {
  // Each frame is stamped one second after its on-board clock.
  const Log two_frames{"a.kss", {"2017-05-07 08:47:01", kFirst, "2017-05-07 08:47:06", kSecond}};
  // Traced for two logs sharing a frame: b.kss hears kSecond at 08:47:07, a stamp a.kss did not
  // use, so it is a new reception of a known frame, and kThird is new in both ways, giving 1 and 2
  // and totals of 3 and 4. Stamps readable as UTC match by the second, so 01.2 and 01.9 meet,
  // while unreadable ones match by exact text, so c.kss's .5 adds a reception.
  const DeduplicationCase cases[] = {
      {"the same log twice", {{two_frames, 2, 2}, {two_frames, 0, 0}}, 2, 2},
      {"two logs sharing a frame",
       {{two_frames, 2, 2},
        {{"b.kss", {"2017-05-07 08:47:07", kSecond, "2017-05-07 08:47:11", kThird}}, 1, 2}},
       3,
       4},
      {"a copy in another folder holds the same receptions",
       {{two_frames, 2, 2}, {{"other/a.kss", two_frames.frames}, 0, 0}},
       2,
       2},
      {"stamps of one second are one reception",
       {{{"a.kss", {"2017-05-07 08:47:01.2", kFirst}}, 1, 1},
        {{"b.kss", {"2017-05-07 08:47:01.9", kFirst}}, 0, 0}},
       1,
       1},
      {"stamps that read as no UTC count by their text",
       {{{"a.kss", {"2017-05-07T08:47:01", kFirst}}, 1, 1},
        {{"b.kss", {"2017-05-07T08:47:01", kFirst}}, 0, 0},
        {{"c.kss", {"2017-05-07T08:47:01.5", kFirst}}, 0, 1}},
       1,
       2},
      {"frames before the first stamp, in a copy",
       {{{"a.kss", {kFirst, "2017-05-07 08:47:06", kSecond}}, 2, 2},
        {{"other/a.kss", {kFirst, "2017-05-07 08:47:06", kSecond}}, 0, 0}},
       2,
       2},
      {"a frame under two stamps",
       {{{"a.kss", {"2017-05-07 08:47:01", kFirst, "2017-05-07 08:47:02", kFirst}}, 1, 2}},
       1,
       2},
      {"a frame twice under one stamp",
       {{{"a.kss", {"2017-05-07 08:47:01", kFirst, kFirst}}, 1, 1}},
       1,
       1},
      {"frames before the first stamp, twice",
       {{{"a.kss", {kFirst, "2017-05-07 08:47:06", kSecond}}, 2, 2},
        {{"a.kss", {kFirst, "2017-05-07 08:47:06", kSecond}}, 0, 0}},
       2,
       2},
      {"lower-case digits are the same frame",
       {{{"a.kss", {"2017-05-07 08:47:01", kFirst}}, 1, 1},
        {{"a.kss", {"2017-05-07 08:47:01", PayloadDigits(ClockedBytes(8, 47, 0), true)}}, 0, 0},
        {{"b.kss", {"2017-05-07 08:47:01", PayloadDigits(ClockedBytes(8, 47, 0), true)}}, 0, 0}},
       1,
       1},
      {"what follows the 80 digits does not matter",
       {{{"a.kss", {"2017-05-07 08:47:01", kFirst + "\r"}}, 1, 1},
        {{"b.kss", {"2017-05-07 08:47:01", kFirst + "0F more"}}, 0, 0}},
       1,
       1},
      {"a log grown since its last import adds its new frames only",
       {{{"a.kss", {"2017-05-07 08:47:01", kFirst}}, 1, 1}, {two_frames, 1, 1}},
       2,
       2},
  };
  for (const DeduplicationCase& row : cases) {
    // Each row starts from an empty folder and archive, so counts never carry over between rows.
    const TempFolder folder;
    std::filesystem::create_directories(folder / "other");
    const auto archive = OpenForWriting(folder / "archive.sqlite");
    ASSERT_NE(archive, nullptr) << row.name;
    for (std::size_t i = 0; i < row.steps.size(); ++i) {
      const Step& step = row.steps[i];
      std::string bytes;
      for (const std::string& text : step.log.frames) {
        // Texts IsTimeStamp accepts become stamp frames; the rest become telemetry frames with an
        // empty tail.
        bytes += KissFrame(IsTimeStamp(text) ? text : FrameText(text, ""));
      }
      // The file is rewritten at each step, so a name imported twice may hold more frames the
      // second time, as in the grown-log row.
      std::ofstream(folder / step.log.name, std::ios::binary) << bytes;
      const LogImport import = ImportLog(*archive, folder / step.log.name);
      ASSERT_TRUE(import.Kept()) << row.name;
      EXPECT_EQ(import.counts.new_frames, step.want_new_frames) << row.name << ", step " << i;
      EXPECT_EQ(import.counts.new_receptions, step.want_new_receptions)
          << row.name << ", step " << i;
    }
    const auto counts = archive->Counts();
    EXPECT_EQ(counts.value.frames, row.want_frames) << row.name;
    EXPECT_EQ(counts.value.receptions, row.want_receptions) << row.name;
  }
}

TEST(Deduplication, TellsApartFramesOfOneKey) {
  // Frames of one second whose hashes agree too: found by trying.
  std::map<std::int64_t, std::array<int, kPayloadByteCount>> by_key;
  std::array<int, kPayloadByteCount> first{};
  std::array<int, kPayloadByteCount> second{};
  // Byte 0 gets 1 + tag % 255 and so is never 0, which lets second[0] == 0 mean no pair found yet;
  // byte 0 and byte 9 together differ for every tag, so the pair is two different payloads.
  for (int tag = 0; second[0] == 0; ++tag) {
    auto bytes = ClockedBytes(8, 47, 0, 1 + tag % 255);
    bytes[9] = tag / 255;
    RawBytes raw_bytes{};
    std::copy(bytes.begin(), bytes.end(), raw_bytes.begin());
    const auto [found, added] = by_key.try_emplace(FrameKey(raw_bytes), bytes);
    if (!added) {
      first = found->second;
      second = bytes;
    }
  }
  const TempFolder folder;
  const auto archive = OpenForWriting(folder / "archive.sqlite");
  ASSERT_NE(archive, nullptr);
  // The first round must store both frames despite the shared key and the second must find both as
  // known, so frames are told apart by more than their key.
  for (int round = 0; round < 2; ++round) {
    ArchiveBatch batch(*archive);
    batch.Add({FrameText(PayloadDigits(first)), "2017-05-07 08:47:01", "a.kss", false});
    batch.Add({FrameText(PayloadDigits(second)), "2017-05-07 08:47:01", "a.kss", false});
    EXPECT_EQ(batch.Counts().new_frames, round == 0 ? 2 : 0);
    EXPECT_EQ(batch.Commit(), std::nullopt);
  }
  EXPECT_EQ(archive->Counts().value.frames, 2);
}

// A long write keeps new rows back and inserts them many at a time: it must
// keep what writes of one frame each keep, ids included, however far back
// in it a frame comes again.
TEST(Deduplication, OneLongWriteKeepsWhatAWriteForEachFrameKeeps) {
  constexpr int kFrames = 2600;  // over a thousand receptions kept back, twice
  using std::chrono::hours;
  using std::chrono::seconds;
  const UtcSeconds start{std::chrono::sys_days{std::chrono::year{2017} / 5 / 7}};
  // The hour i / 10 % 24 and second i % 10 set the clock, and the last argument i % 251 together
  // with byte 9 = i / 251 differ for every i, so each i is a payload of its own.
  const auto payload = [](int i) {
    auto bytes = ClockedBytes(i / 10 % 24, 0, i % 10, i % 251);
    bytes[9] = i / 251;
    return PayloadDigits(bytes);
  };
  // Passes of ten frames an hour apart.
  const auto heard = [&](int i) { return start + hours(i / 10) + seconds(i % 10); };
  struct Added {
    std::string frame_text;
    std::string stamp;
    std::string source;
    std::string station;
  };
  std::vector<Added> adds;
  for (int i = 0; i < kFrames; ++i) {
    // A longer tail on every ninth frame varies the reception texts that the comparison below must
    // match.
    const std::string tail = i % 9 == 0 ? "\r\n trailing" : "\r";
    adds.push_back({FrameText(payload(i), tail), UtcStampText(heard(i)), "a.kss", ""});
    // Each row re-adds, at every multiple of every, the frame back places earlier with the row's
    // stamp, source and station. For i = 1508, a multiple of 13, frame 8 is heard again at its own
    // stamp less five seconds, an earlier stamp than it had.
    const struct {
      int every;
      int back;
      std::string stamp;
      std::string source;
      std::string station;
    } agains[] = {
        {7, 1, UtcStampText(heard(i - 1)), "b.kss", ""},                      // the same reception
        {11, 3, UtcStampText(heard(i)), "a.kss", ""},                         // heard again later
        {13, 1500, UtcStampText(heard(i - 1500) - seconds(5)), "a.kss", ""},  // heard earlier
        {17, 200, UtcStampText(heard(i - 200)), "b.kss", "DL1ABC"},
        {19, 2, "2017-05-07T08:47:01", "a.kss", ""},  // a stamp that reads as no UTC
        {23, 2, "2017-05-07T08:47:01", "b.kss", ""},
    };
    for (const auto& again : agains) {
      // Skips rows whose step does not divide i and those reaching back before frame 0.
      if (i % again.every != 0 || i < again.back) continue;
      adds.push_back(
          {FrameText(payload(i - again.back)), again.stamp, again.source, again.station});
    }
  }

  const TempFolder folder;
  // One fixed archived time for both archives, so their rows can match down to the text.
  const UtcSeconds archived_at = start + hours(24 * 365);
  const auto at_once = OpenForWriting(folder / "at_once.sqlite");
  const auto one_each = OpenForWriting(folder / "one_each.sqlite");
  ASSERT_NE(at_once, nullptr);
  ASSERT_NE(one_each, nullptr);
  WriteCounts counts_at_once;
  {
    // at_once adds everything in one batch; one_each below commits a batch per entry.
    ArchiveBatch batch(*at_once, archived_at);
    for (const Added& add : adds) {
      batch.Add({add.frame_text, add.stamp, add.source, false, add.station});
    }
    ASSERT_EQ(batch.Commit(), std::nullopt);
    counts_at_once = batch.Counts();
  }
  WriteCounts counts_one_each;
  for (const Added& add : adds) {
    ArchiveBatch batch(*one_each, archived_at);
    batch.Add({add.frame_text, add.stamp, add.source, false, add.station});
    ASSERT_EQ(batch.Commit(), std::nullopt);
    counts_one_each += batch.Counts();
  }
  // None of the repeats is a new frame, so exactly kFrames are new.
  EXPECT_EQ(counts_at_once.new_frames, kFrames);
  EXPECT_EQ(counts_at_once.new_frames, counts_one_each.new_frames);
  EXPECT_EQ(counts_at_once.new_receptions, counts_one_each.new_receptions);

  struct Kept {
    std::vector<std::string> frames;
    std::vector<std::string> receptions;
  };
  // Renders every frame and reception row, ids and times included, as one string, so comparing the
  // vectors checks content and order together; a missing time shows as none.
  const auto kept = [](const Archive& archive) {
    Kept rows;
    const auto time = [](std::optional<UtcSeconds> utc) {
      return utc ? UtcStampText(*utc) : std::string("none");
    };
    archive.ForEachFrame({}, [&](const ArchivedFrame& frame) {
      rows.frames.push_back(std::to_string(frame.id) + " " + time(frame.utc) + " " +
                            std::to_string(frame.pass) + " " +
                            std::string(frame.raw_bytes.begin(), frame.raw_bytes.end()));
    });
    archive.ForEachReception(0, [&](const ArchivedReception& reception) {
      rows.receptions.push_back(
          std::to_string(reception.id) + " " + std::to_string(reception.frame_id) + " " +
          time(reception.frame_utc) + " " + reception.source + " " + reception.stamp + " " +
          time(reception.stamp_utc) + " " + time(reception.archived_at) + " " +
          reception.frame_text + " " + reception.station);
    });
    return rows;
  };
  const Kept got = kept(*at_once);
  const Kept want = kept(*one_each);
  EXPECT_EQ(got.frames, want.frames);
  ASSERT_EQ(got.receptions.size(), want.receptions.size());
  for (std::size_t i = 0; i < want.receptions.size(); ++i) {
    // ASSERT stops at the first differing reception and names its index instead of listing every
    // later one.
    ASSERT_EQ(got.receptions[i], want.receptions[i]) << "reception " << i;
  }
  testing::ExpectBucketsOfTheFrames(*at_once, "one long write");
}

TEST(Deduplication, CountsFramesOfNoHexPayloadAsNotArchived) {
  const TempFolder folder;
  const auto archive = OpenForWriting(folder / "archive.sqlite");
  ASSERT_NE(archive, nullptr);
  // Three frames: valid digits, 80 characters that are not hex, and 78 digits followed by a
  // carriage return and spaces; only the first is archived.
  const std::string log = KissFrame(FrameText(kFirst)) +
                          KissFrame(FrameText(std::string(80, 'z'))) +
                          KissFrame(FrameText(kSecond.substr(0, 78) + "\r     "));
  std::ofstream(folder / "mixed.kss", std::ios::binary) << log;
  const LogImport import = ImportLog(*archive, folder / "mixed.kss");
  EXPECT_EQ(import.counts.frames, 3);
  EXPECT_EQ(import.counts.new_frames, 1);
  EXPECT_EQ(import.counts.not_archived, 2);
}

TEST(FrameTime, IsTheEarliestStampOrElseTheOnBoardClock) {
  using std::chrono::sys_days;
  const auto at = [](int hour, int minute, int second) {
    return UtcSeconds{sys_days{std::chrono::year{2017} / 5 / 7}} + std::chrono::hours{hour} +
           std::chrono::minutes{minute} + std::chrono::seconds{second};
  };
  struct Case {
    const char* name;
    std::vector<std::string> stamps;  // one reception each, in this order
    std::optional<UtcSeconds> want;
  };
  // The frame's on-board clock reads 08:47:00.
  const Case cases[] = {
      {"one stamp", {"2017-05-07 08:47:21"}, at(8, 47, 21)},
      {"the earlier of two, the later first",
       {"2017-05-07 08:47:21", "2017-05-07 08:47:19"},
       at(8, 47, 19)},
      {"the earlier of two, the earlier first",
       {"2017-05-07 08:47:19", "2017-05-07 08:47:21"},
       at(8, 47, 19)},
      {"no stamp", {""}, at(8, 47, 0)},
      {"a stamp that reads as no UTC", {"2017-05-07T08:47:21"}, at(8, 47, 0)},
      {"a stamp after none", {"", "2017-05-07 09:00:00"}, at(9, 0, 0)},
  };
  // Each row adds its stamps as receptions of one frame, each in its own committed batch in the
  // listed order. The last case shows a stamped reception replacing the on-board time the frame
  // had from its unstamped one, 08:47:00 becoming 09:00:00.
  for (const Case& row : cases) {
    const TempFolder folder;
    const auto archive = OpenForWriting(folder / "archive.sqlite");
    ASSERT_NE(archive, nullptr) << row.name;
    const std::string text = FrameText(kFirst);
    for (const std::string& stamp : row.stamps) {
      ArchiveBatch batch(*archive);
      batch.Add({text, stamp, "tnc", true});
      ASSERT_EQ(batch.Commit(), std::nullopt) << row.name;
    }
    std::vector<std::optional<UtcSeconds>> times;
    archive->ForEachFrame({}, [&](const ArchivedFrame& frame) { times.push_back(frame.utc); });
    // Exactly one frame is expected, holding the wanted time.
    EXPECT_EQ(times, std::vector{row.want}) << row.name;
  }
}

TEST(FrameTime, NoneForAnUnstampedFrameWithAClockAfterAReset) {
  const TempFolder folder;
  const auto archive = OpenForWriting(folder / "archive.sqlite");
  ASSERT_NE(archive, nullptr);
  ArchiveBatch batch(*archive);
  // Heard with an empty stamp, the all-zero payload gets no time, while the stamped frame beside
  // it gets pass 1.
  batch.Add({FrameText(std::string(80, '0')), "", "tnc", true});
  batch.Add({FrameText(kFirst), "2017-05-07 08:47:01", "tnc", true});
  ASSERT_EQ(batch.Commit(), std::nullopt);

  std::vector<int> passes;
  archive->ForEachFrame({}, [&](const ArchivedFrame& frame) { passes.push_back(frame.pass); });
  EXPECT_EQ(passes, (std::vector{1, 0})) << "the frame of no time comes last, in no pass";
  passes.clear();
  // An open-ended range from the start of 2017; the frame of no time cannot fall in it.
  const TimeRange from_2017{UtcSeconds{std::chrono::sys_days{std::chrono::year{2017} / 1 / 1}}, {}};
  archive->ForEachFrame(from_2017,
                        [&](const ArchivedFrame& frame) { passes.push_back(frame.pass); });
  EXPECT_EQ(passes, std::vector{1}) << "a range holds frames of a time only";
}

TEST(Reception, GivesTheFrameBackExactlyAsReceived) {
  // Upper-case digits, lower-case digits, digits with abcdef put in the middle and a CR tail, a
  // frame built with a third FrameText argument, and a multi-line tail; each must come back
  // unchanged.
  const std::string texts[] = {
      FrameText(kFirst),
      FrameText(PayloadDigits(ClockedBytes(8, 47, 0), true)),
      FrameText(kFirst.substr(0, 40) + "abcdef" + kFirst.substr(46), "\r"),
      FrameText(
          kSecond, "",
          std::string("\x86\xA2\x40\x40\x40\x40\xC0\xB4\x82\xA4\xAC\x9E\x40\xDB\x03\xF0", 16)),
      FrameText(kSecond, "\r\n trailing"),
  };
  const TempFolder folder;
  const auto archive = OpenForWriting(folder / "archive.sqlite");
  ASSERT_NE(archive, nullptr);
  {
    ArchiveBatch batch(*archive);
    // Stamps of their own: the same frame, source and stamp would be the same reception.
    for (std::size_t i = 0; i < std::size(texts); ++i) {
      batch.Add(
          {texts[i], std::string("2017-05-07 08:47:0").append(std::to_string(i)), "tnc", true});
    }
    ASSERT_EQ(batch.Commit(), std::nullopt);
  }
  std::vector<std::string> got;
  std::vector<std::int64_t> ids;
  archive->ForEachReception(0, [&](const ArchivedReception& reception) {
    got.push_back(reception.frame_text);
    ids.push_back(reception.id);
    EXPECT_EQ(reception.source, "tnc");
    EXPECT_TRUE(reception.live);
  });
  ASSERT_EQ(got.size(), std::size(texts));
  for (std::size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], texts[i]) << "frame " << i;
  // Receptions are delivered in ascending id order.
  EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end()));

  std::size_t later = 0;
  // ids[2] asks for receptions after the third, which leaves the last two of five.
  archive->ForEachReception(ids[2], [&](const ArchivedReception&) { ++later; });
  EXPECT_EQ(later, 2u);
}

}  // namespace
}  // namespace zarvo
