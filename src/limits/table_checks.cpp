/*
 * TableChecks keeps one FrameChecks for each table frame number, in a vector that begins at
 * first_frame_. Its LimitTracker sees every frame of the load in order, including frames the table
 * did not keep.
 */
#include "limits/table_checks.h"

#include <algorithm>

namespace zarvo {

TableChecks::TableChecks(const HealthLimits& limits) : tracker_(limits) {}

void TableChecks::Push(int frame_number, std::string_view payload_text) {
  // The tracker is fed before the frame number is checked, so a frame that was not kept (number 0)
  // still counts.
  const FrameChecks& checks = tracker_.PushPayload(payload_text);
  if (frame_number <= 0) return;
  // A break in the numbering drops the checks held so far and starts a new run.
  if (frame_number != last_frame_ + 1) {
    checks_.clear();
    first_frame_ = frame_number;
  }
  checks_.push_back(checks);
  last_frame_ = frame_number;
  // The oldest go in bulk, so that a frame costs no shift of a thousand.
  constexpr std::size_t kHeld = FrameTable::kCapacity;
  // Trimming waits until 2 × kHeld entries and then cuts back to the newest kHeld, moving
  // first_frame_ on by as many.
  if (checks_.size() >= 2 * kHeld) {
    const std::size_t gone = checks_.size() - kHeld;
    checks_.erase(checks_.begin(), checks_.begin() + static_cast<std::ptrdiff_t>(gone));
    first_frame_ += static_cast<int>(gone);
  }
}

void TableChecks::Follow(const FrameTable& table) {
  // Frames the table dropped before they were checked leave a gap, so the tracker starts over.
  if (last_frame_ + 1 < table.FirstFrame()) tracker_.Reset();
  for (int frame_number = std::max(last_frame_ + 1, table.FirstFrame());
       frame_number <= table.FrameCount(); ++frame_number) {
    Push(frame_number, table.Frames(frame_number).Payload);
  }
}

std::span<const FrameChecks> TableChecks::Held(const FrameTable& table) const {
  // Only the frames that both the table and the held checks cover are returned, indexed from
  // first_frame_.
  const int from = std::max(table.FirstFrame(), first_frame_);
  const int to = std::min(table.FrameCount(), last_frame_);
  if (to < from) return {};
  return std::span(checks_).subspan(static_cast<std::size_t>(from - first_frame_),
                                    static_cast<std::size_t>(to - from + 1));
}

}  // namespace zarvo
