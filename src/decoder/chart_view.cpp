/*
 * Computes the chart's axis spans: the frame axis in row coordinates, where zoom and pan move a
 * view that KeptWithin holds inside the whole load, and the value axis from the extent of the
 * plotted values. RowsIn and NearestRow turn a view or pointer position back into rows counted
 * from 1, and VisibleRowsPerLabel passes the count of visible rows to RowsPerLabel.
 */
#include "decoder/chart_view.h"

#include <algorithm>
#include <cmath>

#include "decoder/chart_rows.h"

namespace zarvo {
namespace {

// Margin above and below the values, as a share of their spread.
constexpr double kValueMargin = 0.05;

// `view` of the same width, shifted back inside `whole` where it left it.
AxisSpan KeptWithin(AxisSpan view, AxisSpan whole) {
  // A view at least as wide as the whole becomes the whole; otherwise its width is kept, e.g. 3 to
  // 7 within 0.5 to 5.5 becomes 1.5 to 5.5.
  if (view.Width() >= whole.Width()) return whole;
  if (view.lower < whole.lower) return {whole.lower, whole.lower + view.Width()};
  if (view.upper > whole.upper) return {whole.upper - view.Width(), whole.upper};
  return view;
}

}  // namespace

AxisSpan WholeLoad(int row_count) {
  // Without rows the span is 0 to 1, so its width stays positive for zooming.
  if (row_count <= 0) return {0, 1};
  return {0.5, row_count + 0.5};
}

bool ShowsWholeLoad(AxisSpan view, int row_count) { return view == WholeLoad(row_count); }

ViewBounds LoadBounds(int row_count) { return {WholeLoad(row_count), kFewestVisibleRows}; }

AxisSpan ZoomAround(AxisSpan view, double centre, double factor, const ViewBounds& bounds) {
  const AxisSpan whole = bounds.whole;
  if (!(view.Width() > 0)) return whole;
  // The lower clamp bound is capped at the whole width so it never exceeds the upper one. Example:
  // view 0.5 to 10.5 around 5.5 with factor 0.5 gives width 5, lower 3, upper 8.
  const double width =
      std::clamp(view.Width() * factor, std::min(bounds.narrowest, whole.Width()), whole.Width());
  const double share_below = (centre - view.lower) / view.Width();
  const double lower = centre - share_below * width;
  return KeptWithin({lower, lower + width}, whole);
}

AxisSpan PanBy(AxisSpan view, double distance, AxisSpan whole) {
  return KeptWithin({view.lower + distance, view.upper + distance}, whole);
}

VisibleRows RowsIn(AxisSpan view, int row_count) {
  return {std::max(1, static_cast<int>(std::ceil(view.lower))),
          std::min(row_count, static_cast<int>(std::floor(view.upper)))};
}

std::optional<int> NearestRow(double key, int row_count) {
  if (row_count <= 0 || !std::isfinite(key)) return std::nullopt;
  return static_cast<int>(std::lround(std::clamp(key, 1.0, double(row_count))));
}

int VisibleRowsPerLabel(VisibleRows visible) { return RowsPerLabel(visible.Count()); }

std::optional<ValueExtent> ExtentOf(std::span<const double> values) {
  if (values.empty()) return std::nullopt;
  const auto [low, high] = std::minmax_element(values.begin(), values.end());
  return ValueExtent{*low, *high};
}

ValueExtent Joined(ValueExtent a, ValueExtent b) {
  return {std::min(a.lowest, b.lowest), std::max(a.highest, b.highest)};
}

AxisSpan ValueAxisSpan(std::optional<ValueExtent> extent, bool bars) {
  if (!extent) return {0, 1};
  double lower = extent->lowest;
  double upper = extent->highest;
  if (bars) {
    lower = std::min(lower, 0.0);
    upper = std::max(upper, 0.0);
  }
  // With bars, lower and upper can only be equal when every value is 0.
  if (lower == upper) {  // a flat series still needs a range
    if (bars) return {0, 1};
    return {lower - 1, upper + 1};
  }
  const double margin = (upper - lower) * kValueMargin;
  if (!(bars && lower == 0)) lower -= margin;
  if (!(bars && upper == 0)) upper += margin;
  return {lower, upper};
}

}  // namespace zarvo
