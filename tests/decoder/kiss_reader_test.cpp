/*
 * Tests reading KISS logs layer by layer. KissSplitter cuts a byte stream into frames and Unescape
 * undoes FESC pairs. KissLogReader sorts frames into date stamps and telemetry frames, and tells
 * each telemetry frame the latest stamp. LogLoader reads files through LogFile in 1 MiB blocks
 * into a FrameTable, and LoadLogs runs a cancellable load over several files. Most tests feed the
 * same bytes in several chunk sizes, so that a frame, an escape pair or a FEND cut between two
 * feeds gives the same result as whole input.
 */
#include "decoder/kiss_reader.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <cstring>
#include <fstream>
#include <optional>
#include <variant>

#include "decoder/display_format.h"
#include "decoder/file_blocks.h"
#include "decoder/load_logs.h"
#include "decoder/log_loader.h"

namespace zarvo {
namespace {

using namespace std::string_literals;

// Opens the log at `path` and reads it whole, as a load does.
std::optional<FileError> ReadFileInBlocks(const std::string& path, const BlockConsumer& consume) {
  auto opened = LogFile::Open(path);
  // Open gives either a LogFile or the FileError that refused it; a refusal is returned as it is.
  if (auto* refused = std::get_if<FileError>(&opened)) return std::move(*refused);
  // ReadToEnd returns an errno value, 0 on success, which strerror turns into the error's reason.
  if (const int error = std::get<LogFile>(opened).ReadToEnd(consume); error != 0) {
    return FileError{path, "read", std::strerror(error)};
  }
  return std::nullopt;
}

// Frame texts (type byte dropped, un-escaped) that a byte stream yields.
std::vector<std::string> FrameTexts(const std::string& bytes, std::size_t chunk_size) {
  std::vector<std::string> texts;
  std::string scratch;
  const auto collect = [&](const KissFrame& frame) {
    // The view may point into scratch, which outlives the lambda's calls.
    const std::string_view unescaped = Unescape(frame.bytes, scratch);
    // holds_fesc must be true exactly when the raw bytes contain a FESC.
    EXPECT_EQ(frame.holds_fesc, frame.bytes.find('\xDB') != std::string_view::npos);
    // An empty frame has no type byte to drop and is recorded as an empty text.
    texts.emplace_back(unescaped.empty() ? "" : unescaped.substr(1));
  };
  KissSplitter splitter;
  for (std::size_t at = 0; at < bytes.size(); at += chunk_size) {
    splitter.Feed(std::string_view(bytes).substr(at, chunk_size), collect);
  }
  splitter.Finish(collect);
  return texts;
}

TEST(KissSplitter, SplitsAndUnescapesFrames) {
  struct Case {
    std::string name;
    std::string bytes;
    std::vector<std::string> texts;
  };
  // Here a FEND that closes a frame does not open the next, so bytes after it, up to and including
  // the next FEND, are skipped. A frame cut off by the end of the file is still handed over by
  // Finish, and a lone FEND gives an empty frame. A FESC not followed by TFEND or TFESC stays as
  // it is.
  const Case cases[] = {
      {"two frames",
       "\xC0\x00"s
       "AB\xC0\xC0\x00"s
       "C\xC0"s,
       {"AB", "C"}},
      {"shared FEND loses the second",
       "\xC0\x00"s
       "A\xC0\x00"s
       "B\xC0"s,
       {"A"}},
      {"leading garbage eats its FEND",
       "A\xC0\x00"s
       "A\xC0"s,
       {}},
      {"garbage then a frame",
       "A\xC0\xC0\x00"s
       "A\xC0"s,
       {"A"}},
      {"empty frame, then a skip",
       "\xC0\xC0\x00"s
       "A\xC0"s,
       {""}},
      {"FESC TFEND",
       "\xC0\x00\xDB\xDC"s
       "1\xC0"s,
       {"\xC0"
        "1"}},
      {"FESC TFESC",
       "\xC0\x00\xDB\xDD"s
       "1\xC0"s,
       {"\xDB"
        "1"}},
      {"passes run in order",
       "\xC0\x00\xDB\xDD\xDC"s
       "1\xC0"s,
       {"\xC0"
        "1"}},
      {"FESC before anything else stays",
       "\xC0\x00\xDB"s
       "A\xDB\xC0"s,
       {"\xDB"
        "A\xDB"}},
      {"file ends inside a frame",
       "\xC0\x00"s
       "AB"s,
       {"AB"}},
      {"lone FEND", "\xC0"s, {""}},
      {"empty file", ""s, {}},
  };
  for (const Case& c : cases) {
    for (std::size_t chunk : {std::size_t{1}, std::size_t{2}, std::size_t{4096}}) {
      // Chunks of 1 and 2 split every FEND and escape pair somewhere; 4096 holds each case whole.
      EXPECT_EQ(FrameTexts(c.bytes, chunk), c.texts) << c.name << ", chunks of " << chunk;
    }
  }
}

// The two passes as separate left-to-right replacements, to check the
// one-sweep version against.
std::string TwoPassUnescape(const std::string& frame) {
  const auto replace = [](const std::string& text, char second, char replacement) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '\xDB' && i + 1 < text.size() && text[i + 1] == second) {
        out += replacement;
        ++i;
      } else {
        out += text[i];
      }
    }
    return out;
  };
  // TFESC pairs are replaced first, then TFEND pairs in the result, so DB DD DC becomes DB DC and
  // then C0.
  return replace(replace(frame, '\xDD', '\xDB'), '\xDC', '\xC0');
}

TEST(Unescape, MatchesTwoSeparatePassesOnEveryShortMixOfEscapeBytes) {
  const char alphabet[] = {'\xDB', '\xDC', '\xDD', 'A'};
  std::string scratch;
  // Every string of up to 7 bytes over this alphabet: 1 + 4 + ... + 16384 = 21845 frames.
  for (int length = 0; length <= 7; ++length) {
    int combinations = 1;
    for (int i = 0; i < length; ++i) combinations *= 4;
    for (int code = 0; code < combinations; ++code) {
      std::string frame;
      // code is read as base-4 digits, least significant first, each picking one alphabet byte; at
      // length 2, code 6 gives digits 2 then 1, that is DD then DC.
      for (int i = 0, rest = code; i < length; ++i, rest /= 4) frame += alphabet[rest % 4];
      ASSERT_EQ(std::string(Unescape(frame, scratch)), TwoPassUnescape(frame)) << code;
    }
  }
}

// A sink that keeps every stamp and telemetry frame it hears of. needs_text lets a test ask for
// frame texts or not.
struct Recorded {
  std::vector<std::string> stamps;
  std::vector<std::string> payloads;
  std::vector<std::string> payload_stamps;
  bool needs_text = true;
  void OnStamp(std::string_view text) { stamps.emplace_back(text); }
  bool NeedsTelemetryText() const { return needs_text; }
  void OnTelemetry(std::string_view frame_text, std::string_view stamp) {
    // PayloadOf leaves out the 16 header bytes, as the expected payloads of 61 ones show.
    payloads.emplace_back(PayloadOf(frame_text));
    payload_stamps.emplace_back(stamp);
  }
};

// FEND, type byte 0, the text as given with any escape pairs still escaped, then FEND.
// std::string(1, '\0') is needed because a "\0" in a literal would end the C string.
std::string Frame(const std::string& text) { return "\xC0" + std::string(1, '\0') + text + "\xC0"; }

TEST(KissLogReader, TellsStampsAndTelemetryByPrefixAndLength) {
  const std::string header(16, 'H');
  const std::string text_77 = header + std::string(61, '1');
  const std::string text_76 = header + std::string(60, '1');
  const std::string stamp_and_telemetry = "2017" + std::string(73, '0');
  // A stamp that arrives escaped, its bytes only in the reader's scratch space.
  const std::string escaped_stamp = "2017-05-07 \xDB\xDD:00";
  const std::string log = Frame(text_77) + Frame("2017-05-07 08:47:28") +
                          Frame("2026-01-01 00:00:00") + Frame("2009-12-31 23:59:59") +
                          Frame(text_76) + Frame(text_77) + Frame(stamp_and_telemetry) +
                          Frame(escaped_stamp) + Frame(text_77);

  for (std::size_t chunk : {std::size_t{1}, std::size_t{5}, log.size()}) {
    Recorded recorded;
    // The stamp given here is told to telemetry that comes before any stamp frame.
    KissLogReader reader(recorded, "2016-12-31 23:59:59");
    for (std::size_t at = 0; at < log.size(); at += chunk) reader.Feed(log.substr(at, chunk));
    reader.Finish();

    // The year-2009 frame is no stamp, and text_76, one byte short of text_77, is not telemetry.
    // The second stamp is replaced by the third before any telemetry frame hears of it.
    EXPECT_EQ(recorded.stamps,
              (std::vector<std::string>{"2017-05-07 08:47:28", "2026-01-01 00:00:00",
                                        stamp_and_telemetry, "2017-05-07 \xDB:00"}))
        << "chunks of " << chunk;
    EXPECT_EQ(recorded.payloads,
              (std::vector<std::string>{std::string(61, '1'), std::string(61, '1'),
                                        stamp_and_telemetry.substr(16), std::string(61, '1')}));
    // A frame that is both a stamp and telemetry takes itself as its stamp, so the stamp is taken
    // before the telemetry is told.
    EXPECT_EQ(recorded.payload_stamps,
              (std::vector<std::string>{"2016-12-31 23:59:59", "2026-01-01 00:00:00",
                                        stamp_and_telemetry, "2017-05-07 \xDB:00"}))
        << "chunks of " << chunk;
    // StampText ends as the last stamp, unescaped.
    EXPECT_EQ(reader.StampText(), "2017-05-07 \xDB:00");
  }
}

TEST(KissLogReader, StampsAreTheYears2010To2099) {
  struct Row {
    std::string text;
    bool stamp;
  };
  const Row rows[] = {
      {"2017-05-07 08:47:28", true},
      {"2010", true},
      {"2020-01-01 00:00:00", true},
      {"2026-12-13 03:30:00", true},
      {"2099", true},
      {"201", true},
      {"2009-12-31 23:59:59", false},
      {"2000", false},
      {"20", false},
      {"20A5", false},
      {"2", false},
      {"", false},
      {"1999-12-31", false},
      {" 2017", false},
  };
  for (const Row& row : rows) {
    Recorded recorded;
    // Without a stamp given, only the frame itself can make a stamp.
    KissLogReader reader(recorded);
    reader.Feed(Frame(row.text));
    reader.Finish();
    // "201" already counts while "20" does not, and a leading space spoils the stamp.
    EXPECT_EQ(recorded.stamps.size(), row.stamp ? 1u : 0u) << row.text;
  }
}

TEST(KissLogReader, CountsLengthAfterUnescaping) {
  // 79 bytes as received, 77 after two escape pairs collapse: not telemetry.
  const std::string text = "\xDB\xDC\xDB\xDD" + std::string(73, 'A');
  Recorded recorded;
  KissLogReader reader(recorded);
  reader.Feed(Frame(text));
  reader.Finish();
  // After unescaping, the text holds 75 bytes, fewer than the 77 of text_77 that make telemetry.
  EXPECT_TRUE(recorded.payloads.empty());
}

TEST(KissLogReader, ASinkThatOnlyCountsHearsOfTheSameFrames) {
  const std::string header(16, 'H');
  const std::string fesc_tfesc = "\xDB\xDD";
  const std::string fesc_tfend = "\xDB\xDC";
  const std::string fesc_tfesc_tfend = "\xDB\xDD\xDC";  // one FESC, two bytes less
  const std::string frames[] = {
      header + fesc_tfesc + fesc_tfend + std::string(58, 'A'),     // 77 after un-escaping
      header + fesc_tfesc + fesc_tfend + std::string(59, 'A'),     // 78 after un-escaping
      header + fesc_tfesc_tfend + std::string(59, 'A'),            // 77: one FESC, two less
      header + fesc_tfesc_tfend + std::string(60, 'A'),            // 78
      header + fesc_tfend + std::string(200, 'B') + fesc_tfesc,    // long, plainly telemetry
      "2017-05-07 " + fesc_tfesc + header + std::string(70, 'C'),  // a stamp and telemetry
      "20" + fesc_tfesc + "7-05-07 08:00:00",                      // no stamp once read
      "2" + fesc_tfend + "17" + header + std::string(70, 'D'),     // telemetry, no stamp
      "x" + fesc_tfesc,                                            // short and no stamp
      "short text" + fesc_tfesc,                                   // the same, FESC further in
  };
  std::string log = Frame("2016-12-31 23:59:59");
  for (const std::string& text : frames) log += Frame(text) + Frame("2017-05-07 08:47:28");

  Recorded with_text;
  Recorded counted;
  counted.needs_text = false;
  // The same log goes to a sink wanting texts and to one that only counts; the frames they hear of
  // must be the same.
  for (Recorded* recorded : {&with_text, &counted}) {
    KissLogReader reader(*recorded);
    reader.Feed(log);
    reader.Finish();
  }
  // Frames 2, 4, 5, 6 and 8 are telemetry: 77 or more bytes of text after unescaping, where DB DD
  // DC collapses to one byte.
  EXPECT_EQ(with_text.payloads.size(), 5u);
  EXPECT_EQ(counted.stamps, with_text.stamps);
  EXPECT_EQ(counted.payload_stamps, with_text.payload_stamps);
  ASSERT_EQ(counted.payloads.size(), with_text.payloads.size());
  for (std::size_t i = 0; i < counted.payloads.size(); ++i) {
    // A counting sink may be given no text, so only the payloads it did get are compared.
    if (!counted.payloads[i].empty()) {
      EXPECT_EQ(counted.payloads[i], with_text.payloads[i]) << i;
    }
  }
}

// A time frame as the other decoders write it: type 0x09, the milliseconds
// big-endian, FEND and FESC escaped in one pass.
std::string TimeFrame(std::uint64_t millis) {
  std::string frame(1, '\x09');
  // Shifts from 56 down to 0, so the most significant byte goes first.
  for (int shift = 56; shift >= 0; shift -= 8) {
    const char byte = static_cast<char>(millis >> shift & 0xFF);
    // Each byte is escaped by itself: a DB byte becomes DB DD, and a DC byte after it is not
    // joined to that pair.
    if (byte == '\xC0') {
      frame += "\xDB\xDC";
    } else if (byte == '\xDB') {
      frame += "\xDB\xDD";
    } else {
      frame += byte;
    }
  }
  return frame;
}

// The 8 bytes of a count, big-endian, unescaped.
std::string BigEndian(std::uint64_t count) {
  std::string bytes;
  // No escaping here, since these bytes are for frames that must not count as time frames anyway.
  for (int shift = 56; shift >= 0; shift -= 8) bytes += static_cast<char>(count >> shift & 0xFF);
  return bytes;
}

TEST(KissLogReader, TimeFramesStampTheFramesAfterThemAsTextStampsDo) {
  constexpr std::uint64_t kMay7 = 1494146848000;       // 2017-05-07 08:47:28.000 UTC
  constexpr std::uint64_t kFirst2010 = 1262304000000;  // 2010-01-01 00:00:00.000
  constexpr std::uint64_t kFirst2100 = 4102444800000;  // 2100-01-01 00:00:00.000
  const std::string telemetry = '\0' + std::string(16, 'H') + std::string(61, '1');
  const std::string earlier = "2016-12-31 23:59:59";
  struct Row {
    std::string name;
    std::vector<std::string> frames;  // as received, without FENDs
    std::vector<std::string> stamps;
    std::vector<std::string> telemetry_stamps;
  };
  // A time frame needs type 0x09 and exactly 8 data bytes, so 7 or 9 bytes or another type leave
  // the stamp given to the reader. Time frames are unescaped in one pass: DB DD DC reads back as
  // DB DC, where Unescape's two passes would make C0. kMay7 + 999 still shows :28, so milliseconds
  // are cut, not rounded.
  const Row rows[] = {
      {"a stamp", {TimeFrame(kMay7), telemetry}, {"2017-05-07 08:47:28"}, {"2017-05-07 08:47:28"}},
      {"milliseconds dropped",
       {TimeFrame(kMay7 + 999), telemetry},
       {"2017-05-07 08:47:28"},
       {"2017-05-07 08:47:28"}},
      {"7 data bytes", {'\x09' + BigEndian(kMay7).substr(1), telemetry}, {}, {earlier}},
      {"9 data bytes", {"\x09\0"s + BigEndian(kMay7), telemetry}, {}, {earlier}},
      {"another type", {'\0' + BigEndian(kMay7), telemetry}, {}, {earlier}},
      {"escaped FEND and FESC",
       {TimeFrame(0x0000'01C0'DBC0'DB7F), telemetry},
       {"2031-02-02 20:56:38"},
       {"2031-02-02 20:56:38"}},
      {"FESC TFESC then TFEND is FESC TFEND",
       {TimeFrame(0x0000'015B'DBDC'0000), telemetry},
       {"2017-05-06 03:44:39"},
       {"2017-05-06 03:44:39"}},
      {"the first and the last moment of 2010 to 2099",
       {TimeFrame(kFirst2010), telemetry, TimeFrame(kFirst2100 - 1), telemetry},
       {"2010-01-01 00:00:00", "2099-12-31 23:59:59"},
       {"2010-01-01 00:00:00", "2099-12-31 23:59:59"}},
      {"2009 and 2100 refused",
       {TimeFrame(kFirst2010 - 1), telemetry, TimeFrame(kFirst2100), telemetry},
       {},
       {earlier, earlier}},
      {"mixed with text stamps",
       {'\0' + "2017-05-07 08:40:00"s, telemetry, TimeFrame(kMay7), telemetry,
        '\0' + "2017-05-07 08:50:00"s, telemetry},
       {"2017-05-07 08:40:00", "2017-05-07 08:47:28", "2017-05-07 08:50:00"},
       {"2017-05-07 08:40:00", "2017-05-07 08:47:28", "2017-05-07 08:50:00"}},
      {"a text stamp in a frame of type 0x09 stays one",
       {'\x09' + "2017-05-07 08:40:00"s, telemetry},
       {"2017-05-07 08:40:00"},
       {"2017-05-07 08:40:00"}},
  };
  for (const Row& row : rows) {
    std::string log;
    // Each frame between its own pair of FENDs.
    for (const std::string& frame : row.frames) log += "\xC0" + frame + "\xC0";
    // In chunks that cut every frame somewhere, whole, and frame by frame as a
    // TNC hands them over; to a sink that keeps frames and to one that counts.
    for (const std::size_t chunk :
         {std::size_t{1}, std::size_t{2}, std::size_t{5}, log.size(), std::size_t{0}}) {
      for (const bool needs_text : {true, false}) {
        Recorded recorded;
        recorded.needs_text = needs_text;
        KissLogReader reader(recorded, earlier);
        // Chunk 0 stands for feeding the frames one by one through FeedFrame, without FENDs.
        if (chunk == 0) {
          for (const std::string& frame : row.frames) reader.FeedFrame(frame);
        } else {
          for (std::size_t at = 0; at < log.size(); at += chunk) reader.Feed(log.substr(at, chunk));
        }
        reader.Finish();
        const std::string how =
            row.name + (chunk == 0 ? ", frame by frame" : ", chunks of " + std::to_string(chunk)) +
            (needs_text ? "" : ", only counted");
        EXPECT_EQ(recorded.stamps, row.stamps) << how;
        EXPECT_EQ(recorded.payload_stamps, row.telemetry_stamps) << how;
        // StampText is the last stamp read, or the one the reader was given when no stamp came.
        EXPECT_EQ(reader.StampText(), row.stamps.empty() ? earlier : row.stamps.back()) << how;
      }
    }
  }
}

// Gives each test its own folder of log files and removes it after the test.
class ReadKissFileTest : public ::testing::Test {
 protected:
  std::string WriteFile(const std::string& name, const std::string& bytes) {
    const auto path = dir_ / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // The random seed and the test name keep folders of different tests and runs apart.
  std::filesystem::path dir_ = [] {
    auto dir =
        std::filesystem::temp_directory_path() /
        ("zarvo-reader-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir);
    return dir;
  }();
};

TEST_F(ReadKissFileTest, AppendsFramesAcrossFilesWithTheStampBeforeThem) {
  // "AB" sits at characters 18 and 19, the tenth byte, which channel 3 reads: 171/255*5.25*2.1 =
  // 7.393.. and is shown as 7.39.
  const std::string payload = std::string(18, '0') + "AB" + std::string(60, '0') + "\r";
  const std::string telemetry = std::string(16, 'H') + payload;
  const std::string first =
      WriteFile("a.kss", Frame(telemetry) + Frame("2017-05-07 08:47:28") + Frame(telemetry));
  const std::string second = WriteFile("b.kss", Frame(telemetry));

  FrameTable table;
  LogLoader loader(table);
  ASSERT_FALSE(loader.ReadKissFile(first).error);
  ASSERT_FALSE(loader.ReadKissFile(second).error);

  ASSERT_EQ(table.FrameCount(), 3);
  // No stamp has come before the first frame, so its stamp is empty.
  EXPECT_EQ(table.Frames(1).Stamp(), "");
  EXPECT_EQ(table.Frames(2).Stamp(), "2017-05-07 08:47:28");
  // The stamp from the first log carries on into the second.
  EXPECT_EQ(table.Frames(3).Stamp(), "2017-05-07 08:47:28");
  EXPECT_EQ(table.Frames(3).Payload, payload);
  EXPECT_EQ(FormatChannelValue(3, table.Frames(3).Value[3]), "7.39");
}

// A time frame cut by the 1 MiB block edge, after the table is full, still
// stamps what follows, in this log and in the next.
TEST_F(ReadKissFileTest, ATimeFrameAcrossABlockEdgeStampsTheNextLog) {
  constexpr std::size_t kBlock = 1024 * 1024;
  const std::string telemetry = Frame(std::string(16, 'H') + std::string(80, '1'));
  std::string first = "\xC0" + TimeFrame(1494146848000) + "\xC0";  // 2017-05-07 08:47:28
  // kCapacity + 1 telemetry frames: the table fills and one frame is not kept.
  for (int i = 0; i <= FrameTable::kCapacity; ++i) first += telemetry;
  const std::string noise = Frame(std::string(40, 'n'));
  while (first.size() + noise.size() + 7 < kBlock) first += noise;
  // A short frame that ends where the time frame begins, 4 bytes before the edge.
  first += Frame(std::string(kBlock - 4 - first.size() - 3, 'x'));
  // 2031-02-02 20:56:38, its FEND and FESC bytes escaped just after the edge.
  first += "\xC0" + TimeFrame(0x0000'01C0'DBC0'DB7F) + "\xC0" + telemetry;
  // The time frame's FEND and type byte start 4 bytes before the 1 MiB edge.
  ASSERT_EQ(first.find("\xC0\x09", kBlock - 8), kBlock - 4);

  FrameTable table;
  LogLoader loader(table);
  const LogRead read = loader.ReadKissFile(WriteFile("a.kss", first));
  ASSERT_FALSE(read.error);
  EXPECT_GT(read.not_kept, 0);
  // Both time frames count as stamps, even though the second comes after the table is full.
  EXPECT_EQ(read.stamps, 2);
  EXPECT_EQ(table.Frames(1).Stamp(), "2017-05-07 08:47:28");
  EXPECT_EQ(loader.StampText(), "2031-02-02 20:56:38");

  // StartLoad empties the table for a new load, while the stamp read last stays with the loader.
  loader.StartLoad();
  ASSERT_FALSE(loader.ReadKissFile(WriteFile("b.kss", telemetry)).error);
  ASSERT_EQ(table.FrameCount(), 1);
  EXPECT_EQ(table.Frames(1).Stamp(), "2031-02-02 20:56:38");
}

TEST_F(ReadKissFileTest, ReadsFramesLargerThanOneBlock) {
  const std::string payload = std::string(80, '7') + std::string(600'000, 'x');
  // The extra FEND opens an empty frame that Finish hands over; being empty it is no telemetry, so
  // the count stays 1.
  const std::string path = WriteFile("big.kss", Frame(std::string(16, 'H') + payload) + "\xC0");
  FrameTable table;
  ASSERT_FALSE(LogLoader(table).ReadKissFile(path).error);
  ASSERT_EQ(table.FrameCount(), 1);
  EXPECT_EQ(table.Frames(1).Payload, payload);
}

TEST_F(ReadKissFileTest, BlocksArriveWholeAndInOrder) {
  std::string bytes(1024 * 1024 * 2 + 17, '\0');
  // The bytes change with both the position and the 4096-byte stretch, so a block delivered twice,
  // lost or out of order changes the result.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 + i / 4096);
  // Around the 1 MiB block: one block alone, one block and a byte, several.
  constexpr std::size_t kBlock = 1024 * 1024;
  // Size 0 checks that an empty file gives no block.
  for (const std::size_t size :
       {std::size_t{0}, std::size_t{100}, kBlock, kBlock + 1, bytes.size()}) {
    const std::string path = WriteFile("blocks.bin", bytes.substr(0, size));
    std::string read;
    ASSERT_FALSE(ReadFileInBlocks(path, [&](std::string_view block) {
      read += block;
      return true;
    }));
    EXPECT_EQ(read, bytes.substr(0, size)) << size;
  }
}

// Whether it throws or says so, a consumer that gives up hears of no
// further block, and the read-ahead thread ends with the read.
TEST_F(ReadKissFileTest, AConsumerThatGivesUpStopsTheReadAhead) {
  const std::string path = WriteFile("long.bin", std::string(4 * 1024 * 1024, 'x'));
  int blocks = 0;
  const auto throw_at_two = [&](std::string_view) {
    // Throws while the second block is being consumed.
    if (++blocks == 2) throw std::runtime_error("enough");
    return true;
  };
  EXPECT_THROW(ReadFileInBlocks(path, throw_at_two), std::runtime_error);
  EXPECT_EQ(blocks, 2);

  blocks = 0;
  // Returning false stops the read after the second block, and stopping is not an error.
  EXPECT_EQ(ReadFileInBlocks(path, [&](std::string_view) { return ++blocks < 2; }), std::nullopt);
  EXPECT_EQ(blocks, 2);
}

// A load stopped inside a log keeps what was read, and says where it stopped.
TEST_F(ReadKissFileTest, ALoadStoppedInALogKeepsWhatWasRead) {
  const std::string first = WriteFile("a.kss", Frame(std::string(16, 'H') + std::string(80, '1')));
  std::string big;
  while (big.size() < 3 * 1024 * 1024) big += Frame(std::string(16, 'H') + std::string(80, '2'));
  const std::string second = WriteFile("b.kss", big);
  FrameTable table;
  LogLoader loader(table);
  std::vector<std::string> read_whole;
  // Though listed after second, first is read whole before the load stops in second.
  const LoadResult load =
      LoadLogs(loader, {second, first},
               {.reading = {},
                .read = [&](const LogRead& read) { read_whole.push_back(read.path); },
                .observer = {},
                .go_on = [](std::uint64_t bytes) { return bytes < 1024 * 1024; }});
  EXPECT_TRUE(load.stopped);
  EXPECT_EQ(read_whole, std::vector<std::string>{first});
  EXPECT_EQ(load.Notice(), "the load was cancelled while " + second + " was read");
  EXPECT_GT(table.FrameCount(), 1);
  // Each frame of b.kss takes 99 bytes, so big.size()/100 is just below its frame count; fewer
  // frames were counted, since the load stopped inside it.
  EXPECT_LT(load.telemetry_frames, static_cast<long long>(big.size() / 100));
}

TEST_F(ReadKissFileTest, EmptyFileLeavesTheTableAlone) {
  FrameTable table;
  table.StoreFrame("01", "");
  // Reading an empty log stores nothing and does not reset the table.
  ASSERT_FALSE(LogLoader(table).ReadKissFile(WriteFile("empty.kss", "")).error);
  EXPECT_EQ(table.FrameCount(), 1);
}

TEST_F(ReadKissFileTest, ErrorsNameThePathAndTheReason) {
  FrameTable table;
  LogLoader loader(table);
  const std::string missing = (dir_ / "missing.kss").string();
  const auto error = loader.ReadKissFile(missing).error;
  ASSERT_TRUE(error);
  EXPECT_EQ(error->Message(), missing + " could not be read: No such file or directory");

  const auto folder = loader.ReadKissFile(dir_.string()).error;
  ASSERT_TRUE(folder);
  EXPECT_EQ(folder->reason, "Is a directory");

  // A device such as /dev/zero is refused rather than read.
  const auto device = loader.ReadKissFile("/dev/zero").error;
  ASSERT_TRUE(device);
  EXPECT_EQ(device->reason, "not a file but a device");
}

TEST_F(ReadKissFileTest, APipeWithoutWriterReadsAsEmpty) {
  const std::string fifo = (dir_ / "pipe.kss").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  FrameTable table;
  // Unlike GrowingLog, which refuses a pipe, a load reads a pipe without a writer as an empty log.
  EXPECT_FALSE(LogLoader(table).ReadKissFile(fifo).error);
  EXPECT_EQ(table.FrameCount(), 0);
}

}  // namespace
}  // namespace zarvo
