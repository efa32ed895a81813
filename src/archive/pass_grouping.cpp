/*
 * Binary searches over predicted passes, which must be sorted so their window ends rise, to find
 * the window holding a time or spanning a range.
 */
#include "archive/pass_grouping.h"

#include <algorithm>

namespace zarvo {

std::size_t PassRule::FirstEndingFrom(UtcSeconds utc) const {
  return static_cast<std::size_t>(
      std::ranges::partition_point(
          predicted_, [utc](const PredictedPass& pass) { return pass.WindowEnd() < utc; }) -
      predicted_.begin());
}

std::optional<std::size_t> PassRule::PredictedAt(UtcSeconds utc) const {
  const std::size_t index = FirstEndingFrom(utc);
  if (index == predicted_.size() || predicted_[index].WindowStart() > utc) return std::nullopt;
  return index;
}

bool PassRule::OnOneSide(UtcSeconds from, UtcSeconds to) const {
  const std::size_t index = FirstEndingFrom(from);
  // A range ending before the next window starts lies between windows; otherwise one window must
  // cover it all, so a range crossing a window's start gives false.
  if (index == predicted_.size() || predicted_[index].WindowStart() > to) return true;
  return predicted_[index].WindowStart() <= from && predicted_[index].WindowEnd() >= to;
}

}  // namespace zarvo
