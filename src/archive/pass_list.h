#pragma once

#include <vector>

#include "archive/archive.h"
#include "archive/pass_grouping.h"

namespace zarvo {

// The passes heard (Archive::Passes with `rule`) and, in time order among
// them, the predicted passes of `range` that no frame fell in and that rose
// to `min_elevation` degrees or higher, with 0 frames; numbered anew from 1.
std::vector<Pass> WithMissedPasses(std::vector<Pass> heard, const PassRule& rule,
                                   const TimeRange& range, double min_elevation);

}  // namespace zarvo
