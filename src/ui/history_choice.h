#pragma once

#include <vector>

#include "decoder/utc_time.h"
#include "history/history_period.h"

namespace zarvo {

// What the user last chose in History, there again at the next opening.
struct HistoryChoice {
  HistoryPeriod period = HistoryPeriod::kAll;
  std::vector<int> channels{3};  // the battery voltage, as the main window starts
  UtcSeconds from;               // From and To, as last shown
  UtcSeconds to;
};

// The choice kept in the user's settings; `fallback` for what is not kept,
// or kept in a form this version cannot use.
HistoryChoice RememberedHistoryChoice(const HistoryChoice& fallback);
void RememberHistoryChoice(const HistoryChoice& choice);

}  // namespace zarvo
