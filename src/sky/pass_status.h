#pragma once

#include <span>
#include <string>

#include "archive/pass_grouping.h"
#include "decoder/utc_time.h"

namespace zarvo {

// What the live window's status area tells of the satellite at `now`, from
// the passes predicted around it (in time order): during a pass its LOS and
// `elevation_now` ("in pass, LOS 14:25 UTC, elevation 23°"), between passes
// the next ("next pass 14:12 UTC, in 42 min, up to 37°"); empty when none is
// predicted. UTF-8.
std::string PassStatusText(std::span<const PredictedPass> passes, UtcSeconds now,
                           double elevation_now);

}  // namespace zarvo
