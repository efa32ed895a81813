#include "decoder/kiss_marks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

namespace zarvo {
namespace {

// Against a plain search: chunks of every length around the 64-byte windows,
// FENDs and FESCs dense and sparse, searched from each FEND found on, now and
// then with a jump, as a splitter skips a FEND that opens a frame.
template <class Marker>
void ExpectMarksAsAPlainSearch() {
  std::mt19937 random(5);
  for (const double density : {0.0, 0.01, 0.1, 0.5, 1.0}) {
    for (int size = 0; size < 300; ++size) {
      std::string chunk(size, 'x');
      for (char& byte : chunk) {
        if (std::bernoulli_distribution(density)(random)) {
          byte = std::bernoulli_distribution(0.5)(random) ? '\xC0' : '\xDB';
        }
      }
      const char* const begin = chunk.data();
      const char* const end = begin + chunk.size();
      KissMarks<Marker> marks(begin, end);
      for (const char* from = begin; from <= end;) {
        const char* fend = std::find(from, end, '\xC0');
        ASSERT_EQ(marks.NextFend(from) - begin, fend - begin)
            << "density " << density << ", size " << size << ", from " << (from - begin);
        if (fend == end) break;
        for (const char* frame_begin : {begin, from, fend}) {
          EXPECT_EQ(marks.FescSince(frame_begin), std::find(frame_begin, fend, '\xDB') != fend)
              << "size " << size << ", from " << (frame_begin - begin) << " to " << (fend - begin);
        }
        from = std::min(fend + 1 + std::uniform_int_distribution(0, 1)(random), end);
      }
    }
  }
}

TEST(KissMarks, FindEachFendAndTheFescsBeforeItAsAPlainSearch) {
  ExpectMarksAsAPlainSearch<NarrowMarker>();
#if defined(__x86_64__)
  if (!WideMarkerRuns()) GTEST_SKIP() << "this processor has no AVX2";
  ExpectMarksAsAPlainSearch<WideMarker>();
#endif
}

}  // namespace
}  // namespace zarvo
