#pragma once

#include <span>
#include <vector>

#include "archive/archive.h"
#include "archive/pass_grouping.h"

namespace zarvo {

// The predicted passes of `rule` whose AOS lies in `range` that no heard pass
// (given by its first frame's time) falls in and that rise to
// `min_elevation` degrees or higher, in time order.
std::vector<PredictedPass> MissedPasses(const PassRule& rule,
                                        std::span<const UtcSeconds> heard_starts,
                                        const TimeRange& range, double min_elevation);

// The passes heard (Archive::Passes with `rule`) and, in time order among
// them, the MissedPasses with 0 frames, from AOS to LOS; numbered anew from 1.
std::vector<Pass> WithMissedPasses(std::vector<Pass> heard, const PassRule& rule,
                                   const TimeRange& range, double min_elevation);

}  // namespace zarvo
