#pragma once

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zarvo {

// Finds the FENDs (0xC0) of a chunk in order, and tells whether a FESC
// (0xDB) lies before each. Most frames of a log are a few dozen bytes long,
// too short for a search of its own to pay for its set-up: one compare of 64
// bytes marks every FEND and FESC in them, and each frame costs a bit scan.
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
      const std::uint64_t after = skip >= kWindowBytes ? 0 : fends_ & (~std::uint64_t{0} << skip);
      if (after != 0) {
        const int bit = __builtin_ctzll(after);
        NoteFescs(fescs_ & ((std::uint64_t{1} << bit) - 1));
        return window_ + bit;
      }
      NoteFescs(fescs_);
      window_ += kWindowBytes;
      if (window_ < end_) Mark();
    }
    return end_;
  }

  // Whether a FESC lies from `begin` up to the FEND NextFend last found.
  bool FescSince(const char* begin) const { return last_fesc_ != nullptr && last_fesc_ >= begin; }

 private:
  static constexpr long kWindowBytes = 64;
  static constexpr unsigned char kFendByte = 0xC0;
  static constexpr unsigned char kFescByte = 0xDB;

  // Marks the window's FENDs and FESCs: bit n for window_[n]. A last window
  // shorter than the rest is marked from a copy padded with zeros.
  void Mark() {
    if (end_ - window_ < kWindowBytes) return MarkLast();
    MarkFrom(window_);
  }

  [[gnu::noinline]] void MarkLast() {
    char padded[kWindowBytes] = {};
    std::memcpy(padded, window_, static_cast<std::size_t>(end_ - window_));
    MarkFrom(padded);
  }

  void MarkFrom(const char* bytes) {
    fends_ = 0;
    fescs_ = 0;
#if defined(__SSE2__)
    const __m128i fend = _mm_set1_epi8(static_cast<char>(kFendByte));
    const __m128i fesc = _mm_set1_epi8(static_cast<char>(kFescByte));
    for (int part = 0; part < 4; ++part) {
      const __m128i sixteen = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 16 * part));
      const auto shift = 16 * part;
      fends_ |= std::uint64_t{static_cast<std::uint16_t>(
                    _mm_movemask_epi8(_mm_cmpeq_epi8(sixteen, fend)))}
                << shift;
      fescs_ |= std::uint64_t{static_cast<std::uint16_t>(
                    _mm_movemask_epi8(_mm_cmpeq_epi8(sixteen, fesc)))}
                << shift;
    }
#else
    for (int at = 0; at < kWindowBytes; ++at) {
      const auto byte = static_cast<unsigned char>(bytes[at]);
      fends_ |= std::uint64_t{byte == kFendByte} << at;
      fescs_ |= std::uint64_t{byte == kFescByte} << at;
    }
#endif
  }

  // Keeps the latest of the FESCs marked in `fescs`, which all lie past those
  // noted before.
  void NoteFescs(std::uint64_t fescs) {
    if (fescs != 0) last_fesc_ = window_ + (63 - __builtin_clzll(fescs));
  }

  const char* window_;  // the 64 bytes marked
  const char* end_;
  std::uint64_t fends_ = 0;
  std::uint64_t fescs_ = 0;
  const char* last_fesc_ = nullptr;  // the latest FESC before the FEND last found
};

}  // namespace zarvo
