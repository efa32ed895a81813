#pragma once

#include <qcustomplot.h>

#include <QSharedPointer>
#include <QString>
#include <QVector>

#include "decoder/chart_rows.h"

namespace zarvo {

// The trend chart `MSChart1`: one channel over all frames, as bars or as a
// line, one category per frame labelled with the time the frame came in.
class TrendChart : public QCustomPlot {
  Q_OBJECT

 public:
  explicit TrendChart(QWidget* parent = nullptr);

  // Plots `rows` as bars, or as a line when `bars` is false. Only what differs
  // from the last call is handed to the plot, and the replot is queued, so a
  // burst of calls (one per loaded file) draws once.
  void Draw(const ChartRows& rows, bool bars);

  // What the chart holds and, for the ticks, what its last replot drew.
  int RowCount() const;
  bool ShowsBars() const;
  QVector<double> TickRows() const;  // row numbers, from 1
  QVector<QString> TickLabels() const;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void ShowValues();
  void PlaceRowLabels();
  int CategoryAxisLength() const;

  QCPBars* bars_;
  QCPGraph* line_;
  QSharedPointer<QCPAxisTickerText> row_ticker_;
  ChartRows rows_;
  bool shows_bars_ = true;
  bool drawn_ = false;
};

}  // namespace zarvo
