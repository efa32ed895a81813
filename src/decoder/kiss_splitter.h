#pragma once

#include <cstddef>
#include <limits>
#include <string>
#include <string_view>

#include "decoder/kiss_marks.h"

namespace zarvo {

inline constexpr unsigned char kFend = 0xC0;
inline constexpr unsigned char kFesc = 0xDB;
inline constexpr unsigned char kTfend = 0xDC;
inline constexpr unsigned char kTfesc = 0xDD;

// One KISS frame as received: escaped, type byte included.
struct KissFrame {
  std::string_view bytes;
  bool holds_fesc;  // only such frames need un-escaping
  bool in_chunk;    // `bytes` lie in the chunk being fed and live until Feed returns
};

// How frames are told apart.
enum class KissFraming {
  // As a station's log is read: any other byte where a frame should open
  // starts a skip up to and including the next FEND, so two frames that share
  // one FEND lose the second, and FEND FEND gives an empty frame.
  kLog,
  // As a TNC sends on its line: every FEND ends the frame before it and opens
  // the next, bytes before the first FEND are dropped and empty frames (FEND
  // FEND) are no frames.
  kLine,
};

// Splits a KISS byte stream, fed in chunks of any size, into frames.
//
// A frame runs from an opening FEND to the next FEND; what happens between
// frames depends on the framing. A frame still open at the end of the stream
// is delivered by Finish with every byte read. A frame longer than the bound
// (escaped, type byte included) is dropped with the rest of its bytes and
// counted, so memory stays bounded whatever the line sends.
class KissSplitter {
 public:
  KissSplitter() = default;
  KissSplitter(KissFraming framing, std::size_t max_frame_bytes)
      : framing_(framing), max_frame_bytes_(max_frame_bytes) {}

  // Calls on_frame(const KissFrame&) for each frame completed in `chunk`;
  // a frame that is not in_chunk lives until on_frame returns.
  template <class OnFrame>
  void Feed(std::string_view chunk, OnFrame&& on_frame) {
#if defined(__x86_64__)
    if (WideMarkerRuns()) return FeedMarked<WideMarker>(chunk, on_frame);
#endif
    FeedMarked<NarrowMarker>(chunk, on_frame);
  }

  // Delivers a frame still open at the end of a log (a line's is dropped: a
  // connection that ends mid-frame loses it). Returns whether there was one
  // with any bytes in it: a stream cut short. The splitter then starts afresh.
  template <class OnFrame>
  bool Finish(OnFrame&& on_frame);

  // Frames dropped for growing beyond the bound.
  long long DroppedCount() const { return dropped_count_; }

  // Drops a frame still open, for a stream that failed: it is not delivered.
  void Abandon() {
    partial_.clear();
    state_ = State::kBetweenFrames;
  }

 private:
  enum class State { kBetweenFrames, kSkipping, kCollecting };

  template <class Marker, class OnFrame>
  void FeedMarked(std::string_view chunk, OnFrame& on_frame);

  // Gives up the frame being collected; its remaining bytes are skipped.
  void DropFrame() {
    partial_.clear();
    partial_.shrink_to_fit();
    ++dropped_count_;
    state_ = State::kSkipping;
  }

  KissFraming framing_ = KissFraming::kLog;
  std::size_t max_frame_bytes_ = std::numeric_limits<std::size_t>::max();
  State state_ = State::kBetweenFrames;
  std::string partial_;  // bytes of a frame that began in an earlier chunk
  long long dropped_count_ = 0;
};

template <class Marker, class OnFrame>
void KissSplitter::FeedMarked(std::string_view chunk, OnFrame& on_frame) {
  const char* next = chunk.data();
  const char* const end = next + chunk.size();
  KissMarks<Marker> marks(next, end);
  while (next < end) {
    switch (state_) {
      case State::kBetweenFrames:
        state_ = static_cast<unsigned char>(*next) == kFend ? State::kCollecting : State::kSkipping;
        ++next;
        break;
      case State::kSkipping: {
        const char* fend = marks.NextFend(next);
        if (fend == end) return;
        next = fend + 1;
        state_ = framing_ == KissFraming::kLine ? State::kCollecting : State::kBetweenFrames;
        break;
      }
      case State::kCollecting: {
        const char* fend = marks.NextFend(next);
        if (partial_.size() + static_cast<std::size_t>(fend - next) > max_frame_bytes_) {
          DropFrame();
          break;
        }
        if (fend == end) {
          partial_.append(next, end);
          return;
        }
        if (fend == next && partial_.empty() && framing_ == KissFraming::kLine) {
          ++next;  // FEND FEND: the second one opens the frame
          break;
        }
        if (partial_.empty()) {
          on_frame(KissFrame{std::string_view(next, fend - next), marks.FescSince(next), true});
        } else {
          partial_.append(next, fend);
          on_frame(KissFrame{partial_, partial_.find(static_cast<char>(kFesc)) != std::string::npos,
                             false});
          partial_.clear();
        }
        next = fend + 1;
        // On a line the closing FEND opens the next frame; in a log the next
        // frame usually opens right away.
        if (framing_ == KissFraming::kLine) break;
        if (next < end && static_cast<unsigned char>(*next) == kFend) {
          ++next;
        } else {
          state_ = State::kBetweenFrames;
        }
        break;
      }
    }
  }
}

template <class OnFrame>
bool KissSplitter::Finish(OnFrame&& on_frame) {
  const bool cut_short = state_ == State::kCollecting && !partial_.empty();
  if (state_ == State::kCollecting && framing_ == KissFraming::kLog) {
    on_frame(
        KissFrame{partial_, partial_.find(static_cast<char>(kFesc)) != std::string::npos, false});
  }
  partial_.clear();
  state_ = State::kBetweenFrames;
  return cut_short;
}

// Un-escapes a frame in two passes, in this order: every FESC TFESC becomes
// FESC, then every FESC TFEND becomes FEND (so FESC TFESC TFEND ends as FEND).
// Returns `frame` itself when it holds no FESC, else a view of `scratch`.
std::string_view Unescape(std::string_view frame, std::string& scratch);

}  // namespace zarvo
