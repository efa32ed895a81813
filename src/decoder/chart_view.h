#pragma once

#include <optional>
#include <span>

namespace zarvo {

// The part of an axis the chart shows. On the frame axis it is in row
// coordinates: row r is drawn centred on r, so the whole load of n rows is
// 0.5 to n + 0.5.
struct AxisSpan {
  double lower = 0;
  double upper = 1;

  double Width() const { return upper - lower; }
  friend bool operator==(const AxisSpan&, const AxisSpan&) = default;
};

// Zooming in stops at this many rows (or the whole load when it has fewer).
inline constexpr int kFewestVisibleRows = 4;

AxisSpan WholeLoad(int row_count);
bool ShowsWholeLoad(AxisSpan view, int row_count);

// What zoom and pan keep a chart's view within: never beyond `whole`, never
// narrower than `narrowest` (or the whole, where that is narrower still).
struct ViewBounds {
  AxisSpan whole;
  double narrowest = 0;
};

// A load of `row_count` rows, zoomed in no further than kFewestVisibleRows.
ViewBounds LoadBounds(int row_count);

// `view` scaled by `factor` (below 1 zooms in) around `centre`, which stays
// where it was on the axis, even where it lies outside the view; kept within
// the bounds.
AxisSpan ZoomAround(AxisSpan view, double centre, double factor, const ViewBounds& bounds);

// `view` moved by `distance` (positive: towards the upper end), kept within `whole`.
AxisSpan PanBy(AxisSpan view, double distance, AxisSpan whole);

// The rows, from 1, whose centre lies in `view`; `first > last` when none.
struct VisibleRows {
  int first = 1;
  int last = 0;

  int Count() const { return last >= first ? last - first + 1 : 0; }
};
VisibleRows RowsIn(AxisSpan view, int row_count);

// The row nearest to the row coordinate `key`, or nullopt when there are no rows.
std::optional<int> NearestRow(double key, int row_count);

// The rows that carry a label among `visible`: every k-th row counted from
// row 1, so that labels stay on their rows while the view pans, k following
// the chart's spacing rule for the number of visible rows (0: the chart
// chooses k itself).
int VisibleRowsPerLabel(VisibleRows visible);

// The lowest and highest of some values.
struct ValueExtent {
  double lowest = 0;
  double highest = 0;
};
std::optional<ValueExtent> ExtentOf(std::span<const double> values);
ValueExtent Joined(ValueExtent a, ValueExtent b);

// The value axis for values within `extent`: a small margin above and below,
// and for bars their base at zero as well. Without values, 0 to 1.
AxisSpan ValueAxisSpan(std::optional<ValueExtent> extent, bool bars);

}  // namespace zarvo
