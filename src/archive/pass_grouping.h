#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <vector>

#include "decoder/utc_time.h"

namespace zarvo {

// A satellite pass lasts some fifteen minutes and the next comes about 90
// minutes later; frames further apart than this belong to different passes.
inline constexpr std::chrono::seconds kPassGap = std::chrono::minutes{20};

// A station's clock drifts and the horizon of a prediction is geometric, so
// the frames of a pass fall a little outside its computed times.
inline constexpr std::chrono::seconds kPassMargin = std::chrono::minutes{2};

// Frames at `last` and `next` (in time order) belong to one pass by their gap
// alone: the rule where no predicted pass holds either of them.
inline bool WithinPassGap(UtcSeconds last, UtcSeconds next) { return next - last <= kPassGap; }

// A pass the orbit foretells over the station.
struct PredictedPass {
  UtcSeconds aos;
  UtcSeconds los;
  double max_elevation_deg = 0;

  UtcSeconds WindowStart() const { return aos - kPassMargin; }
  UtcSeconds WindowEnd() const { return los + kPassMargin; }
  bool operator==(const PredictedPass&) const = default;
};

// The one rule that cuts frames into passes, for every pass the archive,
// History, the statistics and the window tell of: a frame belongs to the
// predicted pass whose AOS − kPassMargin … LOS + kPassMargin holds its time;
// frames outside every predicted pass (or with none predicted) are cut by
// their gaps (WithinPassGap) into passes of their own.
class PassRule {
 public:
  // Without predictions: gaps alone.
  PassRule() = default;
  // Passes in time order.
  explicit PassRule(std::vector<PredictedPass> predicted) : predicted_(std::move(predicted)) {}

  const std::vector<PredictedPass>& Predicted() const { return predicted_; }

  // The index of the predicted pass that holds `utc`, if any.
  std::optional<std::size_t> PredictedAt(UtcSeconds utc) const;
  // The first predicted pass whose window ends at `utc` or later.
  std::size_t FirstEndingFrom(UtcSeconds utc) const;

  // A frame at `next` belongs to the pass of the frame before it, at `last`.
  bool InOnePass(UtcSeconds last, UtcSeconds next) const {
    if (predicted_.empty()) return WithinPassGap(last, next);
    const auto last_pass = PredictedAt(last);
    const auto next_pass = PredictedAt(next);
    if (last_pass || next_pass) return last_pass == next_pass;
    return WithinPassGap(last, next);
  }

  // All of `from` … `to` lies in one predicted pass, or outside every one.
  bool OnOneSide(UtcSeconds from, UtcSeconds to) const;

 private:
  std::vector<PredictedPass> predicted_;
};

// The rule where no pass is predicted.
inline const PassRule& PassesByGaps() {
  static const PassRule rule{};
  return rule;
}

// Numbers frames handed over in time order by pass, from 1.
class PassGrouper {
 public:
  explicit PassGrouper(const PassRule& rule = PassesByGaps()) : rule_(&rule) {}

  int Next(UtcSeconds utc) {
    if (pass_ == 0 || !rule_->InOnePass(last_, utc)) ++pass_;
    last_ = utc;
    return pass_;
  }

 private:
  const PassRule* rule_;
  int pass_ = 0;
  UtcSeconds last_;
};

}  // namespace zarvo
