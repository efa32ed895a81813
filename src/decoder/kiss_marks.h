#pragma once

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zarvo {

// Where the FENDs (0xC0) and FESCs (0xDB) lie in 64 bytes: bit n for byte n.
struct WindowMarks {
  std::uint64_t fends;
  std::uint64_t fescs;
};

// Marks 64 bytes sixteen at a time, as every x86-64 processor can (byte by
// byte elsewhere).
struct NarrowMarker {
  static WindowMarks Mark(const char* bytes) {
    constexpr unsigned char kFendByte = 0xC0;
    constexpr unsigned char kFescByte = 0xDB;
    WindowMarks marks{0, 0};
#if defined(__SSE2__)
    const __m128i fend = _mm_set1_epi8(static_cast<char>(kFendByte));
    const __m128i fesc = _mm_set1_epi8(static_cast<char>(kFescByte));
    for (int part = 0; part < 4; ++part) {
      const __m128i sixteen = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 16 * part));
      const auto shift = 16 * part;
      marks.fends |= std::uint64_t{static_cast<std::uint16_t>(
                         _mm_movemask_epi8(_mm_cmpeq_epi8(sixteen, fend)))}
                     << shift;
      marks.fescs |= std::uint64_t{static_cast<std::uint16_t>(
                         _mm_movemask_epi8(_mm_cmpeq_epi8(sixteen, fesc)))}
                     << shift;
    }
#else
    for (int at = 0; at < 64; ++at) {
      const auto byte = static_cast<unsigned char>(bytes[at]);
      marks.fends |= std::uint64_t{byte == kFendByte} << at;
      marks.fescs |= std::uint64_t{byte == kFescByte} << at;
    }
#endif
    return marks;
  }
};

#if defined(__x86_64__)
// Marks 64 bytes thirty-two at a time, on a processor with AVX2 (see
// WideMarkerRuns). Built for AVX2 while the rest of the program is built for
// any x86-64, it is called rather than inlined; a search that calls it runs
// faster all the same than one with the narrow marking inlined.
struct WideMarker {
  static WindowMarks Mark(const char* bytes);
};

// Whether this processor runs WideMarker.
bool WideMarkerRuns();
#endif

// Finds the FENDs of a chunk in order, and tells whether a FESC lies before
// each. Most frames of a log are a few dozen bytes long, too short for a
// search of its own to pay for its set-up: one compare of 64 bytes marks
// every FEND and FESC in them, and each frame costs a bit scan.
template <class Marker>
class KissMarks {
 public:
  KissMarks(const char* begin, const char* end) : window_(begin), end_(end) {
    if (window_ < end_) Mark();
  }
  KissMarks(const KissMarks&) = delete;
  KissMarks& operator=(const KissMarks&) = delete;

  // The first FEND at or after `from`, or the chunk's end. `from` never goes
  // back before an earlier call's.
  const char* NextFend(const char* from) {
    while (window_ < end_) {
      const long skip = from > window_ ? from - window_ : 0;
      const std::uint64_t after =
          skip >= kWindowBytes ? 0 : marks_.fends & (~std::uint64_t{0} << skip);
      if (after != 0) {
        const int bit = __builtin_ctzll(after);
        NoteFescs(marks_.fescs & ((std::uint64_t{1} << bit) - 1));
        return window_ + bit;
      }
      NoteFescs(marks_.fescs);
      window_ += kWindowBytes;
      if (window_ < end_) Mark();
    }
    return end_;
  }

  // Whether a FESC lies from `begin` up to the FEND NextFend last found.
  bool FescSince(const char* begin) const { return last_fesc_ != nullptr && last_fesc_ >= begin; }

 private:
  static constexpr long kWindowBytes = 64;

  // Marks the window's FENDs and FESCs. A last window shorter than the rest
  // is marked from a copy padded with zeros.
  void Mark() {
    if (end_ - window_ < kWindowBytes) return MarkLast();
    marks_ = Marker::Mark(window_);
  }

  [[gnu::noinline]] void MarkLast() {
    char padded[kWindowBytes] = {};
    std::memcpy(padded, window_, static_cast<std::size_t>(end_ - window_));
    marks_ = Marker::Mark(padded);
  }

  // Keeps the latest of the FESCs marked in `fescs`, which all lie past those
  // noted before.
  void NoteFescs(std::uint64_t fescs) {
    if (fescs != 0) last_fesc_ = window_ + (63 - __builtin_clzll(fescs));
  }

  const char* window_;  // the 64 bytes marked
  const char* end_;
  WindowMarks marks_{0, 0};
  const char* last_fesc_ = nullptr;  // the latest FESC before the FEND last found
};

}  // namespace zarvo
