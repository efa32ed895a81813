/*
 * Marks FENDs and FESCs in 64 bytes with AVX2, and checks once whether the processor has it.
 */
#include "decoder/kiss_marks.h"

#if defined(__x86_64__)
#include <immintrin.h>

namespace zarvo {
namespace {

[[gnu::target("avx2")]] std::uint64_t Bits(__m256i equal) {
  // Cast to 32 bits first, so a set top bit does not sign-extend into the high half after the
  // shift.
  return std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(equal))};
}

}  // namespace

[[gnu::target("avx2")]] WindowMarks WideMarker::Mark(const char* bytes) {
  const __m256i fend = _mm256_set1_epi8(static_cast<char>(0xC0));
  const __m256i fesc = _mm256_set1_epi8(static_cast<char>(0xDB));
  const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes));
  const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + 32));
  return {Bits(_mm256_cmpeq_epi8(low, fend)) | Bits(_mm256_cmpeq_epi8(high, fend)) << 32,
          Bits(_mm256_cmpeq_epi8(low, fesc)) | Bits(_mm256_cmpeq_epi8(high, fesc)) << 32};
}

bool WideMarkerRuns() {
  static const bool runs = [] {
    // The result is kept in a function-local static, computed once on first call.
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
  }();
  return runs;
}

}  // namespace zarvo
#endif
