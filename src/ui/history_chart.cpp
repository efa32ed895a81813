#include "ui/history_chart.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "decoder/channel_table.h"
#include "decoder/chart_view.h"
#include "history/history_period.h"
#include "history/history_time_axis.h"
#include "ui/band_fill.h"
#include "ui/chart_readout.h"
#include "ui/limit_marks.h"
#include "ui/shadow_shading.h"
#include "ui/window_style.h"

namespace zarvo {
namespace {

// The main chart's colours: the first channel's line, then the others.
const std::array<QColor, kMostPlottedChannels> kLineColours{
    QColor(25, 55, 130), QColor(205, 95, 20), QColor(30, 135, 60), QColor(150, 40, 150)};
// The band from least to greatest value, in the line's colour, faint.
constexpr int kBandAlpha = 55;
const QColor kGridColour(225, 225, 225);

// Points get a marker where each has this much room, so lone frames show.
constexpr double kMarkerPitchPx = 8;
constexpr double kMarkerSizePx = 5;
// A click this close to a point, across, chooses it.
constexpr double kClickReachPx = 8;
constexpr int kLabelGapPx = 12;
constexpr double kLabelPointSize = 7.5;
// Beside a value axis's labels: its ticks and the gaps around its title.
constexpr int kAxisPaddingPx = 16;

const double kNoValue = std::numeric_limits<double>::quiet_NaN();

}  // namespace

HistoryChart::HistoryChart(QWidget* parent)
    : ZoomablePlot(parent), time_ticker_(new QCPAxisTickerText) {
  setAccessibleName(QStringLiteral("History chart"));
  const QFont label_font = WindowFont(QStringLiteral("MS Sans Serif"), kLabelPointSize);
  for (QCPAxis* axis : {xAxis, yAxis, yAxis2}) {
    axis->setTickLabelFont(label_font);
    axis->setLabelFont(label_font);
  }
  for (std::size_t i = 0; i < series_.size(); ++i) {
    Series& series = series_[i];
    QColor band = kLineColours[i];
    band.setAlpha(kBandAlpha);
    series.low = new QCPGraph(xAxis, yAxis);
    series.high = new QCPGraph(xAxis, yAxis);
    for (QCPGraph* edge : {series.low, series.high}) {
      edge->setPen(QPen(band, 1));
      edge->setAntialiased(false);
      edge->removeFromLegend();
      edge->setSelectable(QCP::stNone);
    }
    new BandFill(series.low, series.high, band);  // the plot owns it, as its graphs
    series.mean = new QCPGraph(xAxis, yAxis);
    series.mean->setSelectable(QCP::stNone);
  }
  time_ticker_->setSubTickCount(0);
  xAxis->setTicker(time_ticker_);
  xAxis->grid()->setPen(QPen(kGridColour, 0));
  yAxis->grid()->setPen(QPen(kGridColour, 0));
  yAxis2->setTickLabels(true);

  legend->setVisible(true);
  legend->setFont(label_font);
  legend->setBorderPen(Qt::NoPen);
  legend->setBrush(Qt::NoBrush);
  legend->setIconSize(16, 8);
  legend->setFillOrder(QCPLayoutGrid::foColumnsFirst);
  legend->setWrap(kMostPlottedChannels);
  axisRect()->insetLayout()->take(legend);
  plotLayout()->insertRow(0);
  plotLayout()->addElement(0, 0, legend);
  plotLayout()->setRowStretchFactor(0, 0.001);
  plotLayout()->setRowSpacing(0);

  // Room at each side for a value axis's labels whether it is shown or not, so
  // that the plot's columns depend on the width alone, not on the channels
  // or their values: the points are made for the columns before the draw.
  const QFontMetrics label_metrics(label_font);
  const int side = label_metrics.horizontalAdvance(QStringLiteral("-00000.00")) +
                   2 * label_metrics.height() + kAxisPaddingPx;
  axisRect()->setAutoMargins(QCP::msTop | QCP::msBottom);
  axisRect()->setMargins(QMargins(side, 0, side, 0));

  // Made last, so that the marks are drawn over the lines.
  limit_marks_ = std::make_unique<LimitMarks>(xAxis, yAxis);
  shading_ = new ShadowShading(xAxis);
  SetPeriod({0, 1});
}

const std::vector<KeySpan>& HistoryChart::Shadows() const { return shading_->Shadows(); }

void HistoryChart::ShowShadows(std::vector<KeySpan> shadows) {
  shading_->Show(std::move(shadows));
  replot(QCustomPlot::rpQueuedReplot);
}

HistoryChart::~HistoryChart() = default;

void HistoryChart::SetPeriod(TimeSpan whole) {
  SetBounds({.whole = {whole.from, whole.to}, .narrowest = kNarrowestViewSeconds});
  KeepView(Bounds().whole);
  xAxis->setRange(whole.from, whole.to);
  PlaceTicks();
}

TimeSpan HistoryChart::View() const { return {ShownSpan().lower, ShownSpan().upper}; }

int HistoryChart::Columns() const { return std::max(1, axisRect()->width()); }

void HistoryChart::Draw(std::vector<HistoryPoint> points, std::vector<int> channels,
                        const HistoryLimitMarks& marks) {
  points_ = std::move(points);
  channels_ = std::move(channels);
  sides_ = ValueAxisSides(channels_).value_or(std::vector<AxisSide>(channels_.size()));
  Readout()->hide();

  // A point alone on its line would draw nothing: it is drawn across its
  // column instead, so that a pass heard alone still shows.
  const auto alone = [this](std::size_t p) {
    return points_[p].starts_line && (p + 1 == points_.size() || points_[p + 1].starts_line);
  };
  const double half_column = View().Width() / Columns() / 2;
  QVector<double> times;
  times.reserve(static_cast<qsizetype>(points_.size() * 2));
  for (std::size_t p = 0; p < points_.size(); ++p) {
    // A point with no value between two lines breaks the line there.
    if (points_[p].starts_line && p > 0)
      times.push_back((points_[p - 1].time + points_[p].time) / 2);
    if (alone(p)) {
      times.push_back(points_[p].time - half_column);
      times.push_back(points_[p].time + half_column);
    } else {
      times.push_back(points_[p].time);
    }
  }
  const bool markers = points_.size() * kMarkerPitchPx <= static_cast<std::size_t>(Columns());
  legend->clearItems();
  QString units[2];
  for (std::size_t i = 0; i < series_.size(); ++i) {
    const Series& series = series_[i];
    const bool shown = i < channels_.size();
    QVector<double> mean, low, high;
    if (shown) {
      mean.reserve(times.size());
      low.reserve(times.size());
      high.reserve(times.size());
      for (std::size_t p = 0; p < points_.size(); ++p) {
        if (points_[p].starts_line && p > 0) {
          for (QVector<double>* values : {&mean, &low, &high}) values->push_back(kNoValue);
        }
        const PointValues& values = points_[p].values[i];
        for (int twice = alone(p) ? 2 : 1; twice > 0; --twice) {
          mean.push_back(values.mean);
          low.push_back(values.min);
          high.push_back(values.max);
        }
      }
      const bool left = sides_[i] == AxisSide::kLeft;
      units[left ? 0 : 1] =
          QString::fromUtf8(kChannels[channels_[i]].unit.data(),
                            static_cast<qsizetype>(kChannels[channels_[i]].unit.size()));
      for (QCPGraph* graph : {series.mean, series.low, series.high}) {
        graph->setValueAxis(left ? yAxis : yAxis2);
      }
      series.mean->setName(QString::fromStdString(ChannelCaption(channels_[i])));
      series.mean->addToLegend();
    }
    if (shown) {
      series.mean->setData(times, mean, true);
      series.low->setData(times, low, true);
      series.high->setData(times, high, true);
    } else {
      for (QCPGraph* graph : {series.mean, series.low, series.high}) graph->data()->clear();
    }
    // A line of a point per pixel column, spiking up and down, is drawn thin
    // and unsmoothed: at two pixels or smoothed, the painter took some 100 ms
    // over it, and it would show little. Where points stand apart, the line
    // is drawn as wide as the trend chart's, the first channel's smoothed.
    series.mean->setPen(QPen(kLineColours[i], markers ? 2 : 1));
    series.mean->setAntialiased(i == 0 && markers);
    series.mean->setScatterStyle(markers ? QCPScatterStyle(QCPScatterStyle::ssDisc, kMarkerSizePx)
                                         : QCPScatterStyle(QCPScatterStyle::ssNone));
    for (QCPGraph* graph : {series.mean, series.low, series.high}) graph->setVisible(shown);
  }
  const bool two_units = std::count(sides_.begin(), sides_.end(), AxisSide::kRight) > 0;
  yAxis->setLabel(channels_.size() > 1 ? units[0] : QString());
  yAxis2->setLabel(units[1]);
  yAxis2->setVisible(two_units);

  if (marks.limits.Any() && !channels_.empty()) {
    std::vector<double> keys;
    keys.reserve(points_.size());
    for (const HistoryPoint& point : points_) keys.push_back(point.time);
    limit_marks_->SetValueAxis(sides_.front() == AxisSide::kLeft ? yAxis : yAxis2);
    limit_marks_->Show(marks.limits, keys, marks.values, false);
  } else {
    limit_marks_->Clear();
  }
  xAxis->setRange(View().from, View().to);
  PlaceTicks();
  FitValueAxes();
  replot(rpQueuedReplot);
}

// Each value axis spans the bands of its channels.
void HistoryChart::FitValueAxes() {
  std::optional<ValueExtent> extents[2];
  for (std::size_t i = 0; i < channels_.size(); ++i) {
    for (const HistoryPoint& point : points_) {
      const ValueExtent extent{point.values[i].min, point.values[i].max};
      std::optional<ValueExtent>& joined = extents[sides_[i] == AxisSide::kLeft ? 0 : 1];
      joined = joined ? Joined(*joined, extent) : extent;
    }
  }
  const AxisSpan left = ValueAxisSpan(extents[0], false);
  const AxisSpan right = ValueAxisSpan(extents[1], false);
  yAxis->setRange(left.lower, left.upper);
  yAxis2->setRange(right.lower, right.upper);
}

// As many labels as fit side by side, each as wide as a date.
void HistoryChart::PlaceTicks() {
  const QFontMetrics metrics(xAxis->tickLabelFont());
  const int pitch = metrics.horizontalAdvance(QStringLiteral("0000-00-00")) + kLabelGapPx;
  QVector<double> positions;
  QVector<QString> labels;
  for (const TimeTick& tick : TimeTicks(View(), Columns() / std::max(1, pitch))) {
    positions.push_back(tick.time);
    labels.push_back(QString::fromStdString(tick.label));
  }
  time_ticker_->setTicks(positions, labels);
}

void HistoryChart::ShowView() {
  xAxis->setRange(View().from, View().to);
  PlaceTicks();
  emit ViewChanged();
}

void HistoryChart::SetReadoutText(std::function<QString(const HistoryPoint&)> text) {
  readout_text_ = std::move(text);
}

std::optional<int> HistoryChart::PointAt(QPointF pointer) const {
  if (points_.empty() || !axisRect()->rect().contains(pointer.toPoint())) return std::nullopt;
  const double time = xAxis->pixelToCoord(pointer.x());
  const auto after = std::ranges::lower_bound(points_, time, {}, &HistoryPoint::time);
  auto nearest = after;
  if (after == points_.end() ||
      (after != points_.begin() && time - std::prev(after)->time < after->time - time)) {
    nearest = std::prev(after);
  }
  return static_cast<int>(nearest - points_.begin());
}

void HistoryChart::ShowReadout(QPointF pointer) {
  const std::optional<int> point = PointAt(pointer);
  if (!point || !readout_text_) {
    Readout()->hide();
    return;
  }
  Readout()->setText(readout_text_(points_[static_cast<std::size_t>(*point)]));
  Readout()->ShowBeside(pointer.toPoint());
}

void HistoryChart::resizeEvent(QResizeEvent* event) {
  QCustomPlot::resizeEvent(event);
  PlaceTicks();
  emit ViewChanged();  // as many points as there are columns now
}

bool HistoryChart::Click(QPointF pointer) {
  const std::optional<int> point = PointAt(pointer);
  if (!point || std::abs(xAxis->coordToPixel(points_[static_cast<std::size_t>(*point)].time) -
                         pointer.x()) > kClickReachPx) {
    return false;
  }
  emit PointClicked(*point);
  return true;
}

}  // namespace zarvo
