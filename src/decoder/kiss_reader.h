#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "decoder/kiss_splitter.h"

namespace zarvo {

// Whether a frame's text (type byte dropped) is a time stamp: it begins with
// the year, 2010 to 2099, that is "20" and a digit from 1 to 9. "2009-..."
// and a lone "20" are no stamps.
constexpr bool IsTimeStamp(std::string_view text) {
  return text.size() >= 3 && text[0] == '2' && text[1] == '0' && text[2] >= '1' && text[2] <= '9';
}

// Other decoders (gr-satellites' --kiss_out) stamp the time with a frame of
// this type whose 8 data bytes count milliseconds since 1970-01-01 00:00:00
// UTC, big-endian.
inline constexpr unsigned char kTimeFrameType = 0x09;
inline constexpr std::size_t kTimeFrameBytes = 9;  // un-escaped, type byte included

// A stamp's text in the form the station's own stamps take: "YYYY-MM-DD HH:MM:SS".
using StampChars = std::array<char, 19>;

// The stamp a time frame gives, its milliseconds dropped. `frame` is as
// received: escaped, type byte included. Nullopt for any other frame and for
// a time outside the years 2010 to 2099, the years a text stamp may begin
// with. The data bytes are un-escaped in one pass, as the decoders that write
// them escape: FESC TFESC TFEND is FESC TFEND here, not FEND.
std::optional<StampChars> TimeFrameStamp(std::string_view frame);

// Whether a frame as received may be a time frame: 9 bytes, up to 17 with
// every data byte escaped.
constexpr bool MayBeTimeFrame(std::string_view frame) {
  return frame.size() >= kTimeFrameBytes && frame.size() <= 2 * kTimeFrameBytes - 1 &&
         static_cast<unsigned char>(frame[0]) == kTimeFrameType;
}

// A frame of this many bytes or more, type byte included, is telemetry.
inline constexpr std::size_t kTelemetryMinFrameBytes = 78;
// The AX.25 header (two addresses, control, protocol id) before the payload.
inline constexpr std::size_t kHeaderBytes = 16;

// The payload text of a telemetry frame's text (type byte dropped): what
// follows the header.
constexpr std::string_view PayloadOf(std::string_view frame_text) {
  return frame_text.size() < kHeaderBytes ? std::string_view{} : frame_text.substr(kHeaderBytes);
}

// Acts on the frames of a KISS log as the station's log format asks: a frame
// whose text is a time stamp (IsTimeStamp), or a time frame (TimeFrameStamp),
// becomes the current stamp; a frame of 78 bytes or more is telemetry, handed
// on as its text (the frame after the type byte, un-escaped: the header, then
// the payload text, see PayloadOf) with the stamp current at that point. A
// frame can be a text stamp and telemetry; the stamp comes first.
//
// Sink needs OnStamp(std::string_view text), OnTelemetry(std::string_view
// frame_text, std::string_view stamp) and NeedsTelemetryText(); the views live
// until the call returns. While NeedsTelemetryText() is false, telemetry that
// arrives escaped may be handed on with an empty text, sparing the
// un-escaping of frames that are only counted.
//
// Most frames of a log are stamps, and only the stamp before a kept frame is
// ever read, so a stamp is copied only when its bytes are about to go away.
template <class Sink>
class KissLogReader {
 public:
  // `stamp` is the stamp current before this log: the last one seen before.
  explicit KissLogReader(Sink& sink, std::string_view stamp = {})
      : sink_(sink), kept_stamp_(stamp), stamp_(kept_stamp_) {}
  KissLogReader(const KissLogReader&) = delete;
  KissLogReader& operator=(const KissLogReader&) = delete;

  void Feed(std::string_view chunk) {
    // Inlined into the splitter's loop, which runs it once per frame; the
    // loop is built twice, for either marker, and GCC 12 then leaves it out.
    const auto on_frame = [this](const KissFrame& frame) __attribute__((always_inline)) {
      OnFrame(frame);
    };
    splitter_.Feed(chunk, on_frame);
    KeepStamp();
  }
  // One whole KISS frame, as received from a TNC that delivers frames one by
  // one: escaped, type byte included, without its FENDs.
  void FeedFrame(std::string_view frame) {
    OnFrame(
        KissFrame{frame, frame.find(static_cast<char>(kFesc)) != std::string_view::npos, false});
  }
  // Ends the stream. Returns whether it ended inside a frame, which is then
  // read as far as it goes. The reader can then take the next stream, which
  // starts under the stamp this one ended with.
  bool Finish() {
    const bool cut_short = splitter_.Finish([this](const KissFrame& frame) { OnFrame(frame); });
    KeepStamp();
    return cut_short;
  }

  // Ends a stream that failed: a frame still open is dropped, not read.
  void Abandon() {
    splitter_.Abandon();
    KeepStamp();
  }

  // The latest stamp read so far (or the one the reader started with). Only
  // complete between calls of Feed, FeedFrame and Finish.
  const std::string& StampText() const { return kept_stamp_; }

  // Carries on under `stamp`, the latest of a stretch of the stream that
  // another reader read for this one.
  void TakeStamp(std::string_view stamp) {
    kept_stamp_.assign(stamp);
    stamp_ = kept_stamp_;
  }

 private:
  // Inlined into the splitter's loop, where it runs once per frame; GCC 12
  // stops doing so by itself once the time frames are told here.
  [[gnu::always_inline]] void OnFrame(const KissFrame& received) {
    if (received.holds_fesc && !sink_.NeedsTelemetryText() && CountedAsIs(received.bytes)) return;
    const std::string_view frame =
        received.holds_fesc ? Unescape(received.bytes, scratch_) : received.bytes;
    if (frame.empty()) return;  // not even a type byte
    const std::string_view text = frame.substr(1);
    if (IsTimeStamp(text)) {
      stamp_ = text;
      if (!received.in_chunk || received.holds_fesc) KeepStamp();
      sink_.OnStamp(text);
    }
    if (frame.size() >= kTelemetryMinFrameBytes) {
      sink_.OnTelemetry(text, stamp_);
    } else if (MayBeTimeFrame(received.bytes)) {
      // Never a text stamp as well: its data begin with zero bytes.
      OnTimeFrame(received.bytes);  // from its bytes as received
    }
  }

  // Kept out of the splitter's loop: most logs hold no time frame.
  [[gnu::noinline]] void OnTimeFrame(std::string_view frame) {
    const std::optional<StampChars> stamp = TimeFrameStamp(frame);
    if (!stamp) return;
    time_frame_stamp_ = *stamp;
    stamp_ = std::string_view(time_frame_stamp_.data(), time_frame_stamp_.size());
    sink_.OnStamp(stamp_);
  }

  // Tells an escaped frame that is no stamp without un-escaping it, where its
  // bytes as received are enough. Bytes before the first FESC read the same
  // escaped or not, and each FESC takes at most two bytes off the length.
  // Returns false when the frame must be un-escaped to be told.
  bool CountedAsIs(std::string_view escaped) {
    constexpr std::size_t kTypeAndYearBytes = 4;
    const std::size_t first_fesc = escaped.find(static_cast<char>(kFesc));
    if (first_fesc < kTypeAndYearBytes || IsTimeStamp(escaped.substr(1))) return false;
    if (MayBeTimeFrame(escaped)) return false;  // read in OnFrame from the bytes as received
    if (escaped.size() < kTelemetryMinFrameBytes) return true;  // too short for telemetry
    // FESCs are few: a search for each is quicker than a look at every byte.
    const std::size_t spare_bytes = escaped.size() - kTelemetryMinFrameBytes;
    std::size_t taken = 0;
    for (std::size_t fesc = first_fesc; fesc != std::string_view::npos;
         fesc = escaped.find(static_cast<char>(kFesc), fesc + 1)) {
      taken += 2;
      if (taken > spare_bytes) return false;
    }
    sink_.OnTelemetry({}, stamp_);
    return true;
  }

  void KeepStamp() {
    if (stamp_.data() == kept_stamp_.data()) return;
    kept_stamp_.assign(stamp_);
    stamp_ = kept_stamp_;
  }

  Sink& sink_;
  KissSplitter splitter_;
  std::string scratch_;
  std::string kept_stamp_;
  StampChars time_frame_stamp_{};  // the text of the latest time frame
  std::string_view stamp_;         // into kept_stamp_, time_frame_stamp_ or the chunk being fed
};

}  // namespace zarvo
