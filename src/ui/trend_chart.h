#pragma once

#include <QAction>
#include <QSharedPointer>
#include <QString>
#include <QVector>
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "decoder/chart_overlay.h"
#include "decoder/chart_rows.h"
#include "decoder/chart_view.h"
#include "limits/chart_limits.h"
#include "ui/frame_shadows.h"
#include "ui/zoomable_plot.h"

namespace zarvo {

class LimitMarks;
class ShadowShading;

// The trend chart `MSChart1`: one channel over all frames, as bars or as a
// line, one category per frame labelled with the time the frame came in; or
// up to four channels as lines over one another, a value axis per unit.
//
// The pointer gets a read-out of the frame under it, a click chooses that
// frame, the wheel zooms around the pointer, dragging pans and a double
// click shows the whole load again.
class TrendChart : public ZoomablePlot {
  Q_OBJECT

 public:
  explicit TrendChart(QWidget* parent = nullptr);
  ~TrendChart() override;

  // Plots `rows`: a single series as bars or, when `bars` is false, as a
  // line; several series always as lines. Only what differs from the last
  // call is handed to the plot, and the replot is queued, so a burst of calls
  // (one per loaded file) draws once. A zoomed view stays while the rows are
  // the same frames or more of them. `limits` are the first series': its
  // limits as lines and its rows out of limits in their state's colour.
  void Draw(const ChartRows& rows, bool bars, const ChartLimits& limits = {});

  // What the chart holds and, for the ticks, what its last replot drew.
  int RowCount() const;
  bool ShowsBars() const;
  QVector<double> TickRows() const;  // row numbers, from 1
  QVector<QString> TickLabels() const;
  AxisSpan View() const { return ShownSpan(); }
  // The line that tells how to get something to plot, while there is nothing; else empty.
  QString HintText() const;

  // Shades the frames received while the satellite was in shadow, and adds
  // its elevation and sunlight to the read-out; empty for neither.
  void SetPlaceAt(SatellitePlaceAt place_at);
  // The rows shaded, as spans of the row axis.
  const std::vector<KeySpan>& Shadows() const;

  // "Save chart as…" in the chart's context menu.
  QAction* SaveAction() const { return save_action_; }

 signals:
  // A click on the chart chose the frame nearest to the pointer.
  void FrameClicked(int frame_number);
  // The click that chose a frame was the first of a double click, which
  // only resets the zoom: the frame before it should be shown again.
  void FrameClickTakenBack();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  // Fits the labels, the value axes and the size of bars and markers to
  // the view of the frame axis.
  void ShowView() override;
  void ShowReadout(QPointF pointer) override;
  bool Click(QPointF pointer) override;
  void ClickTakenBack() override;

 private:
  bool Overlaid() const { return rows_.series.size() > 1; }
  bool DrawsBars() const { return shows_bars_ && !Overlaid(); }
  void ShowValues();
  void ShowLegend();
  // The axes without ticks and the hint, while there are no rows.
  void ShowEmptyPlot();
  void ShowLimits();
  void PlaceRowLabels();
  void FitValueAxes();
  void SizeMarks();
  std::optional<int> RowAt(QPointF pointer) const;
  int CategoryAxisLength() const;

  QCPBars* bars_;
  std::array<QCPGraph*, kMostPlottedChannels> lines_{};
  QSharedPointer<QCPAxisTickerText> row_ticker_;
  QCPItemText* hint_;
  QAction* save_action_;
  std::string decimal_separator_;

  std::unique_ptr<LimitMarks> limit_marks_;
  ShadowShading* shading_;  // the plot's
  FrameShadows frame_shadows_;

  ChartRows rows_;
  ChartLimits limits_;
  std::vector<AxisSide> sides_;
  bool shows_bars_ = true;
  bool drawn_ = false;
  int readout_row_ = 0;
};

}  // namespace zarvo
