#include "ui/trend_chart.h"

#include <algorithm>

namespace zarvo {
namespace {

// The series width setting each style is drawn with. For bars it counts rows:
// 1 makes a bar as wide as its row, so neighbours touch. For the line it is a
// pen width in twips, the unit of every other size in the window.
constexpr double kBarWidthSetting = 1;
constexpr double kLineWidthSetting = 30;
constexpr double kTwipsPerPixel = 15;

// The style box "B" lies over the chart's lower-right corner (375 x 255
// twips); the plot keeps this far from the right edge so it hides no label.
constexpr int kRightMarginPx = 28;
// Room taken from the chart's width by the value axis and the margins, for
// judging how many category labels fit.
constexpr int kValueAxisRoomPx = 70;
// Space between two neighbouring labels.
constexpr int kLabelGapPx = 2;

const QColor kBarColour(70, 110, 170);
const QColor kLineColour(25, 55, 130);
const QColor kGridColour(225, 225, 225);

// The value range to show: the data with a small margin, and for bars their
// base at zero as well.
QCPRange ValueRange(const std::vector<double>& values, bool bars) {
  if (values.empty()) return QCPRange(0, 1);
  auto [low, high] = std::minmax_element(values.begin(), values.end());
  double lower = *low;
  double upper = *high;
  if (bars) {
    lower = std::min(lower, 0.0);
    upper = std::max(upper, 0.0);
  }
  if (lower == upper) {  // a flat series still needs a range
    if (bars) return QCPRange(0, 1);
    return QCPRange(lower - 1, upper + 1);
  }
  const double margin = (upper - lower) * 0.05;
  if (!(bars && lower == 0)) lower -= margin;
  if (!(bars && upper == 0)) upper += margin;
  return QCPRange(lower, upper);
}

// Rows between labels when the chart picks them itself: the first of 1, 2, 5,
// 10, 20, 50, ... that leaves each label `pitch_px` of the axis.
int AutoRowsPerLabel(int row_count, int axis_length_px, int pitch_px) {
  const int fitting = std::max(1, axis_length_px / std::max(1, pitch_px));
  for (int decade = 1;; decade *= 10) {
    for (int step : {decade, 2 * decade, 5 * decade}) {
      if ((row_count + step - 1) / step <= fitting) return step;
    }
  }
}

}  // namespace

TrendChart::TrendChart(QWidget* parent)
    : QCustomPlot(parent),
      bars_(new QCPBars(xAxis, yAxis)),
      line_(new QCPGraph(xAxis, yAxis)),
      row_ticker_(new QCPAxisTickerText) {
  setObjectName("MSChart1");
  setToolTip("graphical value");
  setAccessibleName("Trend chart");

  bars_->setWidth(kBarWidthSetting);
  bars_->setWidthType(QCPBars::wtPlotCoords);  // keys are row numbers
  bars_->setBrush(kBarColour);
  bars_->setPen(QPen(kBarColour.darker(120)));
  bars_->setAntialiased(false);
  line_->setPen(QPen(kLineColour, kLineWidthSetting / kTwipsPerPixel));
  line_->setVisible(false);

  row_ticker_->setSubTickCount(0);
  xAxis->setTicker(row_ticker_);
  xAxis->grid()->setVisible(false);
  QFont label_font = font();
  label_font.setPointSizeF(7.5);
  xAxis->setTickLabelFont(label_font);
  yAxis->setTickLabelFont(label_font);
  yAxis->grid()->setPen(QPen(kGridColour, 0));
  xAxis->setRange(0, 1);
  yAxis->setRange(0, 1);

  axisRect()->setAutoMargins(QCP::msLeft | QCP::msTop | QCP::msBottom);
  axisRect()->setMargins(QMargins(0, 0, kRightMarginPx, 0));
}

void TrendChart::Draw(const ChartRows& rows, bool bars) {
  const bool values_changed = !drawn_ || bars != shows_bars_ || rows.values != rows_.values;
  const bool labels_changed =
      !drawn_ || rows.labels != rows_.labels || rows.rows_per_label != rows_.rows_per_label;
  if (!values_changed && !labels_changed) return;
  rows_ = rows;
  shows_bars_ = bars;
  drawn_ = true;
  if (values_changed) ShowValues();
  if (labels_changed) PlaceRowLabels();
  replot(rpQueuedReplot);
}

void TrendChart::ShowValues() {
  const int row_count = static_cast<int>(rows_.values.size());
  QVector<double> keys(row_count);
  for (int r = 0; r < row_count; ++r) keys[r] = r + 1;
  const QVector<double> values(rows_.values.begin(), rows_.values.end());

  if (shows_bars_) {
    bars_->setData(keys, values, true);
    line_->data()->clear();
  } else {
    line_->setData(keys, values, true);
    bars_->data()->clear();
  }
  bars_->setVisible(shows_bars_);
  line_->setVisible(!shows_bars_);
  xAxis->setRange(row_count == 0 ? QCPRange(0, 1) : QCPRange(0.5, row_count + 0.5));
  yAxis->setRange(ValueRange(rows_.values, shows_bars_));
}

// Puts a label and a tick on every k-th row from row 1, k being the rows'
// own spacing or, when they leave it to the chart, the smallest that fits.
// The labels stand upright once side by side they would overlap.
void TrendChart::PlaceRowLabels() {
  const int row_count = static_cast<int>(rows_.labels.size());
  const QFontMetrics metrics(xAxis->tickLabelFont());
  const int axis_length = CategoryAxisLength();
  const int rows_per_label =
      rows_.rows_per_label > 0
          ? rows_.rows_per_label
          : AutoRowsPerLabel(row_count, axis_length, metrics.height() + kLabelGapPx);

  QVector<double> positions;
  QVector<QString> texts;
  int widest = 0;
  for (int r = 1; r <= row_count; r += rows_per_label) {
    positions.push_back(r);
    texts.push_back(QString::fromStdString(rows_.labels[r - 1]));
    widest = std::max(widest, metrics.horizontalAdvance(texts.back()));
  }
  row_ticker_->setTicks(positions, texts);
  const bool side_by_side_fits = positions.size() * (widest + kLabelGapPx) <= axis_length;
  xAxis->setTickLabelRotation(side_by_side_fits ? 0 : -90);
}

int TrendChart::CategoryAxisLength() const {
  return std::max(1, width() - kValueAxisRoomPx - kRightMarginPx);
}

void TrendChart::resizeEvent(QResizeEvent* event) {
  QCustomPlot::resizeEvent(event);
  if (drawn_) {
    PlaceRowLabels();
    replot(rpQueuedReplot);
  }
}

int TrendChart::RowCount() const {
  return shows_bars_ ? bars_->data()->size() : line_->data()->size();
}

bool TrendChart::ShowsBars() const { return bars_->visible(); }

QVector<double> TrendChart::TickRows() const { return xAxis->tickVector(); }

QVector<QString> TrendChart::TickLabels() const { return xAxis->tickVectorLabels(); }

}  // namespace zarvo
