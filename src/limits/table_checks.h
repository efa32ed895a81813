#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "decoder/frame_table.h"
#include "limits/health_limits.h"
#include "limits/limit_check.h"

namespace zarvo {

// The checks of the frames a table holds, under the table's frame numbers.
// A frame's state counts every telemetry frame of the load before it, kept
// or not, as a check of the logs counts them: a table that keeps the newest
// frames lets the oldest go, but not their part in the persistence.
//
//   TableChecks checks(limits);                     // at the start of a load
//   checks.Push(frame.frame_number, frame.payload_text);  // each frame as it comes
//   checks.Follow(table);  // after a load or new frames: the frames not pushed
//   std::span<const FrameChecks> held = checks.Held(table);
class TableChecks {
 public:
  explicit TableChecks(const HealthLimits& limits = {});

  // The next telemetry frame of the load: its number in the table, or 0 for
  // a frame the table did not keep.
  void Push(int frame_number, std::string_view payload_text);
  // Checks the table's frames beyond the last one pushed. Frames the table
  // let go of unchecked cannot count: the checks start over after them.
  void Follow(const FrameTable& table);

  // The checks of the table's frames FirstFrame() to FrameCount(), in order;
  // element 0 is FirstFrame().
  std::span<const FrameChecks> Held(const FrameTable& table) const;

 private:
  LimitTracker tracker_;
  std::vector<FrameChecks> checks_;  // frames first_frame_ onwards
  int first_frame_ = 1;
  int last_frame_ = 0;  // the last frame checked
};

}  // namespace zarvo
