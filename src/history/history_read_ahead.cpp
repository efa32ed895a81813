#include "history/history_read_ahead.h"

#include <algorithm>
#include <array>

namespace zarvo {

std::optional<HistoryRead> NextReadAhead(const HistoryData& data, TimeSpan view, int columns,
                                         const ViewBounds& bounds, double zoom_step) {
  const AxisSpan shown{view.from, view.to};
  const double middle = (view.from + view.to) / 2;
  const double width = view.Width();
  const auto within = [&bounds](double from, double to) {
    return TimeSpan{std::max(bounds.whole.lower, from), std::min(bounds.whole.upper, to)};
  };
  const auto span_of = [](AxisSpan span) { return TimeSpan{span.lower, span.upper}; };
  // Each a view to read for, and what the steps it stands for reach: any
  // step in stays within the view; a step out around a point of the view
  // reaches out from it on either side.
  struct Ahead {
    TimeSpan view;
    TimeSpan reach;
  };
  const double out = width * (1 / zoom_step - 1);
  const TimeSpan left = span_of(PanBy(shown, -width / 2, bounds.whole));
  const TimeSpan right = span_of(PanBy(shown, width / 2, bounds.whole));
  const std::array<Ahead, 5> aheads = {{
      {view, view},
      {span_of(ZoomAround(shown, middle, zoom_step, bounds)), view},
      {span_of(ZoomAround(shown, middle, 1 / zoom_step, bounds)),
       within(view.from - out, view.to + out)},
      {left, left},
      {right, right},
  }};
  for (const Ahead& ahead : aheads) {
    HistoryRead read = data.ReadFor(ahead.view, columns);
    if (read.level == HistoryLevel::kSegments || data.Holds(read.level, ahead.reach)) continue;
    read.span = {std::min(read.span.from, ahead.reach.from),
                 std::max(read.span.to, ahead.reach.to)};
    return read;
  }
  return std::nullopt;
}

}  // namespace zarvo
