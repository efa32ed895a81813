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
  // Each a view to read for, what must be at hand for the steps it stands
  // for (any step in stays within the view; a step out around a point of
  // the view reaches out from it on either side), and how far to read: a
  // view and its pans are read with half a view more on each side, so that
  // the next steps find them at hand too.
  struct Ahead {
    TimeSpan view;
    TimeSpan need;
    TimeSpan extent;
  };
  const double out = width * (1 / zoom_step - 1);
  const auto panned = [&](TimeSpan span) {
    return within(span.from - width / 2, span.to + width / 2);
  };
  const TimeSpan left = span_of(PanBy(shown, -width / 2, bounds.whole));
  const TimeSpan right = span_of(PanBy(shown, width / 2, bounds.whole));
  const TimeSpan zoomed_out = within(view.from - out, view.to + out);
  const std::array<Ahead, 5> aheads = {{
      {view, view, panned(view)},
      {span_of(ZoomAround(shown, middle, zoom_step, bounds)), view, view},
      {span_of(ZoomAround(shown, middle, 1 / zoom_step, bounds)), zoomed_out, zoomed_out},
      {left, left, panned(left)},
      {right, right, panned(right)},
  }};
  for (const Ahead& ahead : aheads) {
    HistoryRead read = data.ReadFor(ahead.view, columns);
    if (read.level == HistoryLevel::kSegments || data.Holds(read.level, ahead.need)) continue;
    read.span = {std::min(read.span.from, ahead.extent.from),
                 std::max(read.span.to, ahead.extent.to)};
    return read;
  }
  return std::nullopt;
}

}  // namespace zarvo
