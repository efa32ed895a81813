#include "archive/pass_list.h"

#include <algorithm>

namespace zarvo {

std::vector<Pass> WithMissedPasses(std::vector<Pass> heard, const PassRule& rule,
                                   const TimeRange& range, double min_elevation) {
  const std::vector<PredictedPass>& predicted = rule.Predicted();
  std::vector<bool> was_heard(predicted.size(), false);
  for (const Pass& pass : heard) {
    if (const auto index = rule.PredictedAt(pass.start)) was_heard[*index] = true;
  }
  std::vector<Pass> passes;
  passes.reserve(heard.size() + predicted.size());
  auto next_heard = heard.begin();
  for (std::size_t i = 0; i < predicted.size(); ++i) {
    const PredictedPass& pass = predicted[i];
    if (was_heard[i] || pass.max_elevation_deg < min_elevation) continue;
    if ((range.from && pass.aos < *range.from) || (range.to && pass.aos >= *range.to)) continue;
    for (; next_heard != heard.end() && next_heard->start < pass.aos; ++next_heard) {
      passes.push_back(std::move(*next_heard));
    }
    passes.push_back({0, pass.aos, pass.los, 0, {}, pass.max_elevation_deg});
  }
  std::move(next_heard, heard.end(), std::back_inserter(passes));
  for (std::size_t i = 0; i < passes.size(); ++i) passes[i].number = static_cast<int>(i + 1);
  return passes;
}

}  // namespace zarvo
