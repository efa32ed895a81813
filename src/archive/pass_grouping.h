#pragma once

#include <chrono>

#include "decoder/utc_time.h"

namespace zarvo {

// A satellite pass lasts some fifteen minutes and the next comes about 90
// minutes later; frames further apart than this belong to different passes.
inline constexpr std::chrono::seconds kPassGap = std::chrono::minutes{20};

// Numbers frames handed over in time order by pass, from 1.
class PassGrouper {
 public:
  int Next(UtcSeconds utc) {
    if (pass_ == 0 || utc - last_ > kPassGap) ++pass_;
    last_ = utc;
    return pass_;
  }

 private:
  int pass_ = 0;
  UtcSeconds last_;
};

}  // namespace zarvo
