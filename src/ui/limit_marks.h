#pragma once

#include <qcustomplot.h>

#include <array>
#include <span>
#include <vector>

#include "limits/chart_limits.h"

namespace zarvo {

// One channel's limits drawn on a QCustomPlot: a thin line across the plot at
// each limit, and the channel's rows out of limits drawn again over its own
// bars or line in the colour of their state. Any chart of a channel's values
// can take it; it owns nothing but what it adds to the plot.
//
//   LimitMarks marks(plot->xAxis, plot->yAxis);
//   marks.Show(BuildChartLimits(...), keys, values, /*bars=*/true);
class LimitMarks {
 public:
  LimitMarks(QCPAxis* key_axis, QCPAxis* value_axis);
  LimitMarks(const LimitMarks&) = delete;
  LimitMarks& operator=(const LimitMarks&) = delete;

  // Replaces what was shown. `keys` and `values` are the channel's points, as
  // plotted; `limits.states` holds one state per point (none: no row marked).
  void Show(const ChartLimits& limits, std::span<const double> keys, std::span<const double> values,
            bool bars);
  void Clear();

  // The value axis of the channel's series, when it moves to another.
  void SetValueAxis(QCPAxis* value_axis);
  // The same width as the channel's own bars (in key units), so a marked bar
  // covers its own.
  void SetBarWidth(double width);

 private:
  QCustomPlot* plot_;
  QCPAxis* key_axis_;
  QCPAxis* value_axis_;
  std::array<QCPBars*, 2> bars_{};     // yellow, red
  std::array<QCPGraph*, 2> points_{};  // yellow, red
  std::vector<QCPItemStraightLine*> lines_;
};

}  // namespace zarvo
