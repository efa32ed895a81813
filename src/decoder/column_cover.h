#pragma once

#include <span>
#include <vector>

namespace zarvo {

// A stretch of a chart's key axis (seconds, or rows).
struct KeySpan {
  double from = 0;
  double to = 0;

  friend bool operator==(const KeySpan&, const KeySpan&) = default;
};

// How much of each of `columns` equal columns from `from` to `to` the spans
// cover, 0 to 1: where a chart is zoomed in far enough to see each span, its
// columns are 0 or 1 but at the edges; zoomed out, each column tells how much
// of its time was covered. `spans` in order and apart.
std::vector<double> ColumnCover(std::span<const KeySpan> spans, double from, double to,
                                int columns);

}  // namespace zarvo
