/*
 * Reduces History samples to the points the chart draws. Samples overlapping the view are found by
 * binary search. While they are few lone frames, each becomes its own point; otherwise they are
 * binned into pixel columns. Each column gathers the least and greatest value of every sample
 * touching it, plus a share of that sample's frames and value sum. The column then becomes one
 * point at its middle, whose mean is the gathered sum over the gathered frames. A new line starts
 * wherever frames stop for longer than kHistoryLineGap.
 */
#include "history/history_points.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace zarvo {
namespace {

double Seconds(UtcSeconds time) { return static_cast<double>(time.time_since_epoch().count()); }

UtcSeconds AtSecond(double seconds) {
  // Floors to the whole second that contains the time.
  return UtcSeconds{std::chrono::seconds{static_cast<long long>(std::floor(seconds))}};
}

// Running totals of one pixel column: a fractional frame count, the earliest and latest frame
// time, and each channel's min, max and value sum.
struct Column {
  double frames = 0;
  UtcSeconds first;
  UtcSeconds last;
  std::array<SegmentFigures, kMostPlottedChannels> values{};
};

bool Breaks(UtcSeconds before, UtcSeconds after) { return after - before > kHistoryLineGap; }

std::vector<HistoryPoint> LoneFrames(std::span<const HistorySample> samples) {
  std::vector<HistoryPoint> points;
  points.reserve(samples.size());
  for (const HistorySample& sample : samples) {
    HistoryPoint& point = points.emplace_back();
    point.time = Seconds(sample.start);
    point.first = point.last = sample.start;
    point.frames = 1;
    // The first point always starts a line; a later one starts a line only after a gap longer than
    // kHistoryLineGap since the previous frame.
    point.starts_line = points.size() == 1 || Breaks(points[points.size() - 2].last, sample.start);
    for (std::size_t i = 0; i < sample.values.size(); ++i) {
      // A lone frame's sum is its own value.
      const double value = sample.values[i].sum;
      point.values[i] = {value, value, value};
    }
  }
  return points;
}

}  // namespace

std::vector<HistoryPoint> HistoryPoints(std::span<const HistorySample> samples, TimeSpan view,
                                        int columns) {
  // Forcing at least one column keeps the width division below finite.
  columns = std::max(1, columns);
  // Samples do not overlap, so their ends grow as their starts do.
  const auto first = std::ranges::lower_bound(
      samples, view.from, {}, [](const HistorySample& s) { return Seconds(s.end); });
  // `last` is the first sample starting at or after `view.to`, so a sample starting exactly at the
  // view's end is left out.
  const auto last = std::ranges::lower_bound(
      first, samples.end(), view.to, {}, [](const HistorySample& s) { return Seconds(s.start); });
  const std::span<const HistorySample> shown(first, last);
  const bool lone_frames =
      std::ranges::all_of(shown, [](const HistorySample& sample) { return sample.frames == 1; });
  // Example: 40 single-frame samples in an 800-column view become 40 points at their own times,
  // while 900 would be binned.
  if (lone_frames && static_cast<long long>(shown.size()) <= columns) return LoneFrames(shown);

  const double width = view.Width() / columns;
  const auto column_of = [&](double time) {
    // Times outside the view are clamped into the end columns, so a sample reaching past the view
    // still lands in the first or last column.
    return std::clamp(static_cast<int>(std::floor((time - view.from) / width)), 0, columns - 1);
  };
  std::vector<Column> grid(static_cast<std::size_t>(columns));
  for (const HistorySample& sample : shown) {
    const int from = column_of(Seconds(sample.start));
    const int to = column_of(Seconds(sample.end));
    // Example: a 100-frame sample spanning columns 3 to 6 gives each of those columns a share of
    // 25 frames.
    const double share = static_cast<double>(sample.frames) / (to - from + 1);
    for (int c = from; c <= to; ++c) {
      Column& column = grid[static_cast<std::size_t>(c)];
      // An inner column takes its start edge, floored to a second, but never a time earlier than
      // the sample's start.
      const UtcSeconds first_here =
          c == from ? sample.start : std::max(sample.start, AtSecond(view.from + c * width));
      const UtcSeconds last_here =
          c == to ? sample.end : std::min(sample.end, AtSecond(view.from + (c + 1) * width));
      for (std::size_t i = 0; i < sample.values.size(); ++i) {
        const SegmentFigures& values = sample.values[i];
        SegmentFigures& into = column.values[i];
        // The column's first contribution sets min and max, and later ones only widen them.
        into.min = column.frames == 0 ? values.min : std::min(into.min, values.min);
        into.max = column.frames == 0 ? values.max : std::max(into.max, values.max);
        // The sample's total is scaled by share over frames: a sum of 500 over 100 frames with a
        // share of 25 adds 125.
        into.sum += values.sum * share / static_cast<double>(sample.frames);
      }
      column.first = column.frames == 0 ? first_here : std::min(column.first, first_here);
      column.last = column.frames == 0 ? last_here : std::max(column.last, last_here);
      column.frames += share;
    }
  }

  std::vector<HistoryPoint> points;
  for (int c = 0; c < columns; ++c) {
    const Column& column = grid[static_cast<std::size_t>(c)];
    // Empty columns draw nothing, so the chart shows gaps rather than zeros.
    if (column.frames == 0) continue;
    HistoryPoint& point = points.emplace_back();
    point.time = view.from + (c + 0.5) * width;
    point.first = column.first;
    point.last = column.last;
    point.frames = column.frames;
    point.starts_line = points.size() == 1 || Breaks(points[points.size() - 2].last, column.first);
    for (std::size_t i = 0; i < column.values.size(); ++i) {
      const SegmentFigures& values = column.values[i];
      // The mean is the gathered sum over the gathered frames: 125 over 25 frames gives 5.
      point.values[i] = {values.min, values.max, values.sum / column.frames};
    }
  }
  return points;
}

}  // namespace zarvo
