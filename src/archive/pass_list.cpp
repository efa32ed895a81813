/*
 * Lines up the passes heard against the passes a PassRule predicts. MissedPasses marks each
 * predicted pass that some heard start maps to through PredictedAt. It then keeps the unmarked
 * passes that reach the elevation floor and whose AOS lies in the range. WithMissedPasses turns
 * those into empty Pass entries, merges them by start with the heard list and numbers the whole
 * list again.
 */
#include "archive/pass_list.h"

#include <algorithm>
#include <iterator>

namespace zarvo {

std::vector<PredictedPass> MissedPasses(const PassRule& rule,
                                        std::span<const UtcSeconds> heard_starts,
                                        const TimeRange& range, double min_elevation) {
  const std::vector<PredictedPass>& predicted = rule.Predicted();
  // One flag per predicted pass, so several heard starts inside one pass mark it only once, and a
  // start that maps to no pass marks nothing.
  std::vector<bool> heard(predicted.size(), false);
  for (const UtcSeconds start : heard_starts) {
    if (const auto index = rule.PredictedAt(start)) heard[*index] = true;
  }
  std::vector<PredictedPass> missed;
  for (std::size_t i = 0; i < predicted.size(); ++i) {
    const PredictedPass& pass = predicted[i];
    if (heard[i] || pass.max_elevation_deg < min_elevation) continue;
    // The range is half-open, so an AOS equal to `to` is left out; a bound that is absent limits
    // nothing.
    if ((range.from && pass.aos < *range.from) || (range.to && pass.aos >= *range.to)) continue;
    missed.push_back(pass);
  }
  return missed;
}

std::vector<Pass> WithMissedPasses(std::vector<Pass> heard, const PassRule& rule,
                                   const TimeRange& range, double min_elevation) {
  std::vector<UtcSeconds> starts;
  starts.reserve(heard.size());
  for (const Pass& pass : heard) starts.push_back(pass.start);
  std::vector<Pass> missed;
  for (const PredictedPass& pass : MissedPasses(rule, starts, range, min_elevation)) {
    // An entry running from AOS to LOS with 0 frames; its number 0 is replaced after the merge.
    missed.push_back({0, pass.aos, pass.los, 0, {}, pass.max_elevation_deg});
  }
  std::vector<Pass> passes;
  passes.reserve(heard.size() + missed.size());
  // Both lists must already be sorted by start; on equal starts std::ranges::merge takes the heard
  // pass first.
  std::ranges::merge(std::make_move_iterator(heard.begin()), std::make_move_iterator(heard.end()),
                     std::make_move_iterator(missed.begin()), std::make_move_iterator(missed.end()),
                     std::back_inserter(passes), {}, &Pass::start, &Pass::start);
  // Numbers run 1..n in merged order; for example, heard passes at 10:00 and 12:00 with a missed
  // one at 11:00 become 1, 2, 3.
  for (std::size_t i = 0; i < passes.size(); ++i) passes[i].number = static_cast<int>(i + 1);
  return passes;
}

}  // namespace zarvo
