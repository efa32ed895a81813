#pragma once

#include <cstring>
#include <string>
#include <string_view>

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

// Splits a KISS byte stream, fed in chunks of any size, into frames.
//
// A frame runs from an opening FEND to the next FEND. Any other byte where a
// frame should open starts a skip up to and including the next FEND, so two
// frames that share one FEND lose the second. A frame still open at the end
// of the stream is delivered by Finish with every byte read.
class KissSplitter {
 public:
  // Calls on_frame(const KissFrame&) for each frame completed in `chunk`;
  // a frame that is not in_chunk lives until on_frame returns.
  template <class OnFrame>
  void Feed(std::string_view chunk, OnFrame&& on_frame);

  // Delivers a frame still open at the end of the stream. Returns whether
  // there was one with any bytes in it: a log cut short.
  template <class OnFrame>
  bool Finish(OnFrame&& on_frame);

  // Drops a frame still open, for a stream that failed: it is not delivered.
  void Abandon() {
    partial_.clear();
    state_ = State::kBetweenFrames;
  }

 private:
  enum class State { kBetweenFrames, kSkipping, kCollecting };

  static const char* Find(const char* begin, const char* end, unsigned char byte) {
    const void* found = std::memchr(begin, byte, static_cast<std::size_t>(end - begin));
    return found == nullptr ? end : static_cast<const char*>(found);
  }

  State state_ = State::kBetweenFrames;
  std::string partial_;  // bytes of a frame that began in an earlier chunk
};

template <class OnFrame>
void KissSplitter::Feed(std::string_view chunk, OnFrame&& on_frame) {
  const char* next = chunk.data();
  const char* const end = next + chunk.size();
  // FESC is rare in real logs: one look-ahead serves every frame before it,
  // instead of a search of every frame.
  const char* next_fesc = Find(next, end, kFesc);
  while (next < end) {
    switch (state_) {
      case State::kBetweenFrames:
        state_ = static_cast<unsigned char>(*next) == kFend ? State::kCollecting : State::kSkipping;
        ++next;
        break;
      case State::kSkipping: {
        const char* fend = Find(next, end, kFend);
        if (fend == end) return;
        next = fend + 1;
        state_ = State::kBetweenFrames;
        break;
      }
      case State::kCollecting: {
        const char* fend = Find(next, end, kFend);
        if (fend == end) {
          partial_.append(next, end);
          return;
        }
        if (partial_.empty()) {
          if (next_fesc < next) next_fesc = Find(next, end, kFesc);
          on_frame(KissFrame{std::string_view(next, fend - next), next_fesc < fend, true});
        } else {
          partial_.append(next, fend);
          on_frame(KissFrame{partial_, partial_.find(static_cast<char>(kFesc)) != std::string::npos,
                             false});
          partial_.clear();
        }
        next = fend + 1;
        // Usually the next frame opens right away; stay collecting.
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
  if (state_ == State::kCollecting) {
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
