#pragma once

#include <QSharedPointer>
#include <QString>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "decoder/chart_overlay.h"
#include "decoder/column_cover.h"
#include "history/history_limits.h"
#include "history/history_points.h"
#include "ui/zoomable_plot.h"

namespace zarvo {

class LimitMarks;
class ShadowShading;

// The History window's chart: up to four channels over UTC time, each a mean
// line in a band from least to greatest value, the first channel's limits
// marked on it. It draws the points it is handed (HistoryPoints); the window
// makes them anew whenever the view changes.
//
// The wheel zooms around the pointer, dragging pans, a double click shows
// the whole period again; the pointer gets a read-out of the point under it,
// and a click on a point tells which.
class HistoryChart : public ZoomablePlot {
  Q_OBJECT

 public:
  explicit HistoryChart(QWidget* parent = nullptr);
  ~HistoryChart() override;

  // The period's span, shown whole: what zoom and pan keep within.
  void SetPeriod(TimeSpan whole);
  TimeSpan View() const;
  // What zoom and pan keep the view within.
  using ZoomablePlot::Bounds;
  // The pixel columns of the plot, as many as points may stand side by side.
  int Columns() const;

  // Draws `points` of `channels` (the first one's limits in `marks`) in the
  // view as it is; the replot is queued.
  void Draw(std::vector<HistoryPoint> points, std::vector<int> channels,
            const HistoryLimitMarks& marks);
  const std::vector<HistoryPoint>& Points() const { return points_; }

  // The times (seconds since 1970) the satellite was in shadow, shaded
  // behind the channels; none, no shading.
  void ShowShadows(std::vector<KeySpan> shadows);
  const std::vector<KeySpan>& Shadows() const;

  // What the read-out says of a point.
  void SetReadoutText(std::function<QString(const HistoryPoint&)> text);

 signals:
  // The user zoomed, panned or went back to the whole period.
  void ViewChanged();
  // A click chose the point with this index in Points().
  void PointClicked(int index);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void ShowView() override;
  void ShowReadout(QPointF pointer) override;
  bool Click(QPointF pointer) override;

 private:
  struct Series {
    QCPGraph* mean = nullptr;
    QCPGraph* low = nullptr;
    QCPGraph* high = nullptr;  // its band down to `low` filled by a BandFill
  };

  void PlaceTicks();
  void FitValueAxes();
  std::optional<int> PointAt(QPointF pointer) const;

  std::array<Series, kMostPlottedChannels> series_;
  QSharedPointer<QCPAxisTickerText> time_ticker_;
  std::unique_ptr<LimitMarks> limit_marks_;
  ShadowShading* shading_;  // the plot's
  std::function<QString(const HistoryPoint&)> readout_text_;

  std::vector<HistoryPoint> points_;
  std::vector<int> channels_;
  std::vector<AxisSide> sides_;
};

}  // namespace zarvo
