// Any bytes as a KISS log, read three ways: as a file through ReadKissFile,
// fed to KissLogReader whole, and fed in pieces of varying size. Each way must
// give what a byte-by-byte reading of the log format's rules gives. Fed again
// to a sink that only counts, the reader must tell the same frames, each under
// the same stamp; so must the file read into a full table, which counts it in
// pieces on two threads.
#include <sys/mman.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "decoder/frame_table.h"
#include "decoder/kiss_reader.h"
#include "decoder/log_loader.h"
#include "decoder/payload.h"
#include "decoder/utc_time.h"

namespace {

using zarvo::kFend;
using zarvo::kFesc;
using zarvo::kTfend;
using zarvo::kTfesc;

// The stamp current before the log, as a previous file of the load leaves it.
constexpr std::string_view kEarlierStamp = "2016-12-31 23:59:59";

struct Frames {
  std::vector<std::string> stamps;
  std::vector<std::pair<std::string, std::string>> telemetry;  // payload text, stamp
  std::string last_stamp{kEarlierStamp};
  bool cut_short = false;  // the log ended inside a frame with bytes in it
  bool needs_text = true;  // false: a sink that only counts

  void OnStamp(std::string_view text) { stamps.emplace_back(text); }
  bool NeedsTelemetryText() const { return needs_text; }
  void OnTelemetry(std::string_view frame_text, std::string_view stamp) {
    telemetry.emplace_back(zarvo::PayloadOf(frame_text), stamp);
  }
  bool operator==(const Frames&) const = default;
};

void Fail(const char* what) {
  std::fprintf(stderr, "kiss_reader_fuzzer: %s\n", what);
  std::abort();
}

std::string ReplacePairs(const std::string& text, unsigned char second, unsigned char replacement) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (static_cast<unsigned char>(text[i]) == kFesc && i + 1 < text.size() &&
        static_cast<unsigned char>(text[i + 1]) == second) {
      out += static_cast<char>(replacement);
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

// KISS un-escaping in one pass, as the decoders that write time frames do it.
std::string UnescapeInOnePass(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
    if (static_cast<unsigned char>(text[i]) == kFesc && (next == kTfend || next == kTfesc)) {
      out += static_cast<char>(next == kTfend ? kFend : kFesc);
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

// The stamp of a frame of type 0x09 (as received, FENDs dropped) whose data,
// un-escaped, are 8 bytes of milliseconds since 1970 within the years 2010 to
// 2099; "" for any other frame.
std::string TimeFrameStamp(const std::string& frame) {
  using namespace std::chrono;
  if (frame.empty() || frame[0] != '\x09') return {};
  const std::string data = UnescapeInOnePass(frame.substr(1));
  if (data.size() != 8) return {};
  std::uint64_t millis = 0;
  for (const char byte : data) millis = millis * 256 + static_cast<unsigned char>(byte);
  const auto millis_at = [](sys_days day) {
    return static_cast<std::uint64_t>(duration_cast<milliseconds>(day.time_since_epoch()).count());
  };
  if (millis < millis_at(year{2010} / 1 / 1) || millis >= millis_at(year{2100} / 1 / 1)) return {};
  const sys_time<milliseconds> time{milliseconds{static_cast<std::int64_t>(millis)}};
  return zarvo::UtcStampText(floor<seconds>(time));
}

// The reading loop as the log format states it, one byte at a time.
Frames ReadByteByByte(std::string_view log) {
  Frames frames;
  std::size_t at = 0;
  const auto next_is_fend = [&] { return static_cast<unsigned char>(log[at++]) == kFend; };
  while (at < log.size()) {
    if (!next_is_fend()) {
      while (at < log.size() && !next_is_fend()) {
      }
      continue;
    }
    std::string frame;
    bool closed = false;
    while (at < log.size()) {
      if ((closed = next_is_fend())) break;
      frame += log[at - 1];
    }
    frames.cut_short = !closed && !frame.empty();
    if (const std::string stamp = TimeFrameStamp(frame); !stamp.empty()) {
      frames.last_stamp = stamp;
      frames.stamps.push_back(stamp);
      continue;
    }
    frame = ReplacePairs(ReplacePairs(frame, kTfesc, kFesc), kTfend, kFend);
    if (frame.empty()) continue;
    const std::string text = frame.substr(1);
    // A stamp begins with a year from 2010 to 2099.
    if (text.size() >= 3 && text.starts_with("20") && text[2] >= '1' && text[2] <= '9') {
      frames.last_stamp = text;
      frames.stamps.push_back(text);
    }
    if (frame.size() >= zarvo::kTelemetryMinFrameBytes) {
      frames.telemetry.emplace_back(text.substr(zarvo::kHeaderBytes), frames.last_stamp);
    }
  }
  return frames;
}

// Feeds the log in pieces whose sizes follow from the log itself, so that a
// failing input fails again the same way.
Frames ReadInPieces(std::string_view log, bool whole, bool needs_text = true) {
  Frames frames;
  frames.needs_text = needs_text;
  zarvo::KissLogReader reader(frames, kEarlierStamp);
  std::minstd_rand random(static_cast<std::uint32_t>(std::hash<std::string_view>{}(log)));
  static constexpr std::size_t kSizes[] = {1, 2, 3, 5, 8, 13, 77, 78, 79, 256, 4096};
  std::uniform_int_distribution<std::size_t> pick(0, std::size(kSizes) - 1);
  while (!log.empty()) {
    const std::size_t size = whole ? log.size() : std::min(log.size(), kSizes[pick(random)]);
    reader.Feed(log.substr(0, size));
    log.remove_prefix(size);
  }
  frames.cut_short = reader.Finish();
  frames.last_stamp = reader.StampText();
  return frames;
}

// The log as a file: an anonymous one in memory, opened again by its path.
std::string AsFile(std::string_view log) {
  static const int fd = memfd_create("kiss_reader_fuzzer", MFD_CLOEXEC);
  if (fd < 0 || ::ftruncate(fd, 0) != 0) Fail("cannot make the in-memory file");
  for (std::size_t written = 0; written < log.size();) {
    const ssize_t count =
        ::pwrite(fd, log.data() + written, log.size() - written, static_cast<off_t>(written));
    if (count <= 0) Fail("cannot write the in-memory file");
    written += static_cast<std::size_t>(count);
  }
  return "/proc/self/fd/" + std::to_string(fd);
}

// A sink that only counts may get an empty payload text for a frame that
// arrived escaped; all else is as read with the texts.
void CheckCounted(const Frames& counted, const Frames& want) {
  if (counted.stamps != want.stamps || counted.last_stamp != want.last_stamp ||
      counted.cut_short != want.cut_short || counted.telemetry.size() != want.telemetry.size()) {
    Fail("a sink that only counts hears of other frames");
  }
  for (std::size_t i = 0; i < want.telemetry.size(); ++i) {
    const auto& [payload_text, stamp] = counted.telemetry[i];
    if (stamp != want.telemetry[i].second ||
        (!payload_text.empty() && payload_text != want.telemetry[i].first)) {
      Fail("a sink that only counts hears of another frame");
    }
  }
}

void CheckLoad(const zarvo::FrameTable& table, const zarvo::LogLoader& loader,
               const zarvo::LogRead& read, const Frames& want) {
  const auto telemetry = static_cast<long long>(want.telemetry.size());
  const int kept = static_cast<int>(std::min<long long>(telemetry, zarvo::FrameTable::kCapacity));
  if (table.FrameCount() != kept || read.kept != kept || read.not_kept != telemetry - kept ||
      read.telemetry_frames != telemetry) {
    Fail("frame count");
  }
  if (read.stamps != static_cast<long long>(want.stamps.size())) Fail("stamp count");
  int not_hex = 0;
  for (int number = 1; number <= kept; ++number) {
    const zarvo::FrameRecord& record = table.Frames(number);
    const auto& [payload_text, stamp] = want.telemetry[number - 1];
    if (record.Payload != payload_text || record.Stamp() != stamp) Fail("stored frame");
    if (!zarvo::IsHexPayload(payload_text)) ++not_hex;
  }
  if (read.not_hex != not_hex) Fail("frames not hex");
  if (loader.StampText() != want.last_stamp) Fail("stamp after the file");
  if (read.cut_short != want.cut_short) Fail("log cut short");
}

// A table the frames of one load filled, kept full for every input.
zarvo::FrameTable& FullTable() {
  static zarvo::FrameTable table = [] {
    zarvo::FrameTable full;
    zarvo::LogLoader loader(full);
    loader.StartLoad();
    loader.StartStream("first");
    const std::string telemetry = std::string(1, '\0') + std::string(zarvo::kHeaderBytes, 'H') +
                                  std::string(zarvo::kTelemetryMinFrameBytes, '0');
    while (!full.IsFull()) loader.FeedFrame(telemetry);
    loader.FinishStream();
    return full;
  }();
  return table;
}

// Pieces and blocks of sizes that follow from the log, down to a byte.
void CheckCountedInPieces(const std::string& path, std::size_t hash, const Frames& want) {
  zarvo::LogLoader loader(FullTable());
  loader.StartStream("earlier");
  loader.FeedFrame(std::string(1, '\0') + std::string(kEarlierStamp));
  loader.FinishStream();
  loader.SetFileReading({.two_cores_from_bytes = 0,
                         .piece_bytes = 1 + hash % 512,
                         .block_bytes = 1 + (hash >> 16) % 512});
  const zarvo::LogRead read = loader.ReadKissFile(path);
  if (read.error) Fail(read.error->Message().c_str());
  const auto telemetry = static_cast<long long>(want.telemetry.size());
  if (read.telemetry_frames != telemetry || read.not_kept != telemetry || read.kept != 0 ||
      read.stamps != static_cast<long long>(want.stamps.size()) ||
      read.cut_short != want.cut_short || loader.StampText() != want.last_stamp) {
    Fail("counted in pieces, the log reads otherwise");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  const std::string_view log(reinterpret_cast<const char*>(bytes), size);
  const Frames want = ReadByteByByte(log);
  if (ReadInPieces(log, true) != want) Fail("whole feed differs from the byte-by-byte reading");
  if (ReadInPieces(log, false) != want)
    Fail("feed in pieces differs from the byte-by-byte reading");
  CheckCounted(ReadInPieces(log, false, false), want);

  // One table for all inputs, as the window keeps one: a reset leaves the
  // records of earlier loads behind the count.
  static zarvo::FrameTable table;
  zarvo::LogLoader loader(table);
  // The stamp an earlier load ended with.
  loader.StartStream("earlier");
  loader.FeedFrame(std::string(1, '\0') + std::string(kEarlierStamp));
  loader.FinishStream();
  loader.StartLoad();
  const zarvo::LogRead read = loader.ReadKissFile(AsFile(log));
  if (read.error) Fail(read.error->Message().c_str());
  CheckLoad(table, loader, read, want);

  CheckCountedInPieces(AsFile(log), std::hash<std::string_view>{}(log), want);
  return 0;
}
