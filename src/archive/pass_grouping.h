#pragma once

#include <chrono>

#include "decoder/utc_time.h"

namespace zarvo {

// A satellite pass lasts some fifteen minutes and the next comes about 90
// minutes later; frames further apart than this belong to different passes.
inline constexpr std::chrono::seconds kPassGap = std::chrono::minutes{20};

// The one rule that cuts frames into passes, for every pass the archive,
// History, the statistics and the window tell of: a frame at `next` belongs
// to the pass whose latest frame was at `last`.
inline bool InOnePass(UtcSeconds last, UtcSeconds next) { return next - last <= kPassGap; }

// Numbers frames handed over in time order by pass, from 1.
class PassGrouper {
 public:
  int Next(UtcSeconds utc) {
    if (pass_ == 0 || !InOnePass(last_, utc)) ++pass_;
    last_ = utc;
    return pass_;
  }

 private:
  int pass_ = 0;
  UtcSeconds last_;
};

}  // namespace zarvo
