/*
 * Turns ordered key spans into per-column coverage fractions; the binary search skips spans ending
 * before `from`, and the loop stops at the first span starting at or past `to`.
 */
#include "decoder/column_cover.h"

#include <algorithm>

namespace zarvo {

std::vector<double> ColumnCover(std::span<const KeySpan> spans, double from, double to,
                                int columns) {
  std::vector<double> cover(static_cast<std::size_t>(std::max(columns, 0)), 0.0);
  if (columns <= 0 || to <= from) return cover;
  const double width = (to - from) / columns;
  auto span = std::ranges::lower_bound(spans, from, {}, &KeySpan::to);
  for (; span != spans.end() && span->from < to; ++span) {
    const double start = std::max(span->from, from);
    const double end = std::min(span->to, to);
    if (end <= start) continue;
    // An end exactly at `to` would index column `columns`, hence the cap; e.g. from 0 to 10 in 5
    // columns, the span 1 to 4.5 adds 0.5, 1 and 0.25 to columns 0 to 2.
    const int first = std::min(static_cast<int>((start - from) / width), columns - 1);
    const int last = std::min(static_cast<int>((end - from) / width), columns - 1);
    for (int column = first; column <= last; ++column) {
      const double column_from = from + column * width;
      const double part = std::min(end, column_from + width) - std::max(start, column_from);
      cover[static_cast<std::size_t>(column)] += std::max(part, 0.0) / width;
    }
  }
  for (double& part : cover) part = std::min(part, 1.0);
  return cover;
}

}  // namespace zarvo
