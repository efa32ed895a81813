#include "ui/trend_chart.h"

#include <QLocale>
#include <algorithm>
#include <utility>

#include "decoder/chart_texts.h"
#include "ui/chart_readout.h"
#include "ui/limit_marks.h"
#include "ui/shadow_shading.h"
#include "ui/window_style.h"

namespace zarvo {
namespace {

// The series width setting for bars counts rows: 1 makes a bar as wide as
// its row less a small gap, so neighbours stay apart where there is room
// for one (a row of at least kGapFromPitchPx). The line's setting is a pen
// width in twips, the unit of every other size in the window.
constexpr double kBarWidthSetting = 1;
constexpr double kBarGapShare = 0.15;
constexpr double kGapFromPitchPx = 4;
constexpr double kLineWidthSetting = 30;
constexpr double kTwipsPerPixel = 15;

// Points get a marker where each row has this much room, so a single frame
// or a few zoomed ones still show as points.
constexpr double kMarkerPitchPx = 8;
constexpr double kMarkerSizePx = 5;

// The style box "B" lies over the chart's lower-right corner (375 x 255
// twips); the plot keeps this far from the right edge so it hides no label.
constexpr int kRightMarginPx = 28;
// Room taken from the chart's width by each value axis and the margins, for
// judging how many category labels fit.
constexpr int kValueAxisRoomPx = 70;
// Space between two neighbouring labels.
constexpr int kLabelGapPx = 2;
constexpr double kLabelPointSize = 7.5;
constexpr int kLegendColumns = 2;

const QColor kBarColour(70, 110, 170);
const QColor kHintColour(110, 110, 110);
const QString kHint =
    QStringLiteral("Open a log with File \u2192 Open Kissfile, or listen to a TNC");
const QColor kGridColour(225, 225, 225);
// The selected channel's line first, then the overlaid ones.
const std::array<QColor, kMostPlottedChannels> kLineColours{
    QColor(25, 55, 130), QColor(205, 95, 20), QColor(30, 135, 60), QColor(150, 40, 150)};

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

QCPRange ToRange(AxisSpan span) { return QCPRange(span.lower, span.upper); }

// Whether `now` holds the frames of `before`, and maybe more after them.
bool SameFramesOrMore(const ChartRows& before, const ChartRows& now) {
  return now.stamps.size() >= before.stamps.size() &&
         std::equal(before.stamps.begin(), before.stamps.end(), now.stamps.begin(),
                    [](const SharedStamp& a, const SharedStamp& b) {
                      return a == b || (a && b && *a == *b);
                    });
}

QString FromUtf8(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

TrendChart::TrendChart(QWidget* parent)
    : ZoomablePlot(parent),
      bars_(new QCPBars(xAxis, yAxis)),
      row_ticker_(new QCPAxisTickerText),
      hint_(new QCPItemText(this)),
      save_action_(new QAction(QStringLiteral("Save chart as…"), this)),
      decimal_separator_(QLocale().decimalPoint().toStdString()) {
  setToolTip("graphical value");
  setAccessibleName("Trend chart");
  SetBounds(LoadBounds(0));

  save_action_->setObjectName(QStringLiteral("SaveChartAs"));
  addAction(save_action_);
  setContextMenuPolicy(Qt::ActionsContextMenu);

  // Axis labels in regular weight, whatever the chart box's caption uses.
  const QFont label_font = WindowFont(QStringLiteral("MS Sans Serif"), kLabelPointSize);
  for (QCPAxis* axis : {xAxis, yAxis, yAxis2}) {
    axis->setTickLabelFont(label_font);
    axis->setLabelFont(label_font);
  }

  bars_->setWidthType(QCPBars::wtPlotCoords);  // keys are row numbers
  bars_->setWidth(kBarWidthSetting);
  bars_->setBrush(kBarColour);
  bars_->setPen(Qt::NoPen);
  bars_->setAntialiased(false);
  for (int i = 0; i < kMostPlottedChannels; ++i) {
    lines_[i] = new QCPGraph(xAxis, yAxis);
    lines_[i]->setPen(QPen(kLineColours[i], kLineWidthSetting / kTwipsPerPixel));
    lines_[i]->setVisible(false);
    // Smoothing a wide pen over a thousand points costs milliseconds a line;
    // only the selected channel's line gets it.
    lines_[i]->setAntialiased(i == 0);
  }

  row_ticker_->setSubTickCount(0);
  xAxis->setTicker(row_ticker_);
  xAxis->grid()->setVisible(false);
  yAxis->grid()->setPen(QPen(kGridColour, 0));
  yAxis2->setTickLabels(true);
  xAxis->setRange(0, 1);
  yAxis->setRange(0, 1);

  // The legend sits above the plot so that it hides no value.
  legend->clearItems();
  legend->setVisible(true);
  legend->setFont(label_font);
  legend->setBorderPen(Qt::NoPen);
  legend->setBrush(Qt::NoBrush);
  legend->setIconSize(16, 8);
  legend->setMargins(QMargins(4, 2, 4, 0));
  legend->setColumnSpacing(14);
  legend->setRowSpacing(0);
  legend->setFillOrder(QCPLayoutGrid::foColumnsFirst);
  axisRect()->insetLayout()->take(legend);
  plotLayout()->insertRow(0);
  plotLayout()->addElement(0, 0, legend);
  plotLayout()->setRowStretchFactor(0, 0.001);
  plotLayout()->setRowSpacing(0);

  axisRect()->setAutoMargins(QCP::msAll);
  // A tick at the top of the value axis has its label half above the plot;
  // the room keeps that label clear of the legend above.
  const int label_headroom = QFontMetrics(label_font).height() / 2 + 2;
  axisRect()->setMinimumMargins(QMargins(0, label_headroom, kRightMarginPx, 0));

  hint_->position->setType(QCPItemPosition::ptAxisRectRatio);
  hint_->position->setCoords(0.5, 0.5);
  hint_->setPositionAlignment(Qt::AlignCenter);
  hint_->setText(kHint);
  hint_->setFont(label_font);
  hint_->setColor(kHintColour);

  // Made last, so that the marks are drawn over the bars and lines.
  limit_marks_ = std::make_unique<LimitMarks>(xAxis, yAxis);
  shading_ = new ShadowShading(xAxis);
  // After the marks, whose plottables leave the legend and so compact it.
  ShowEmptyPlot();
}

TrendChart::~TrendChart() = default;

void TrendChart::Draw(const ChartRows& rows, bool bars, const ChartLimits& limits) {
  if (drawn_ && bars == shows_bars_ && rows == rows_ && limits == limits_) return;
  const bool values_changed = !drawn_ || bars != shows_bars_ || rows.series != rows_.series;
  const bool limits_changed = values_changed || limits != limits_;
  const bool keeps_view =
      drawn_ && !ShowsWholeLoad(View(), rows_.RowCount()) && SameFramesOrMore(rows_, rows);
  rows_ = rows;
  limits_ = limits;
  shows_bars_ = bars;
  drawn_ = true;
  Readout()->hide();
  if (frame_shadows_.Knows()) shading_->Show(frame_shadows_.SpansOf(rows_));
  if (values_changed) ShowValues();
  if (limits_changed) ShowLimits();
  SetBounds(LoadBounds(rows_.RowCount()));
  KeepView(keeps_view ? View() : WholeLoad(rows_.RowCount()));
  ShowView();
}

void TrendChart::SetPlaceAt(SatellitePlaceAt place_at) {
  frame_shadows_.SetPlaceAt(std::move(place_at));
  shading_->Show(frame_shadows_.SpansOf(rows_));
  Readout()->hide();
  replot(rpQueuedReplot);
}

const std::vector<KeySpan>& TrendChart::Shadows() const { return shading_->Shadows(); }

void TrendChart::ShowValues() {
  const int row_count = rows_.RowCount();
  QVector<double> keys(row_count);
  for (int r = 0; r < row_count; ++r) keys[r] = r + 1;
  std::vector<int> channels;
  for (const ChartSeries& series : rows_.series) channels.push_back(series.channel);
  sides_ = ValueAxisSides(channels).value_or(std::vector<AxisSide>(channels.size()));

  const auto values_of = [](const ChartSeries& series) {
    return QVector<double>(series.values.begin(), series.values.end());
  };
  if (DrawsBars()) {
    bars_->setData(keys, values_of(rows_.series.front()), true);
  } else {
    bars_->data()->clear();
  }
  bars_->setVisible(DrawsBars());
  QString units[2];
  for (int i = 0; i < kMostPlottedChannels; ++i) {
    QCPGraph* line = lines_[i];
    const bool shown = !DrawsBars() && i < static_cast<int>(rows_.series.size());
    if (shown) {
      const bool left = sides_[i] == AxisSide::kLeft;
      line->setValueAxis(left ? yAxis : yAxis2);
      line->setData(keys, values_of(rows_.series[i]), true);
      units[left ? 0 : 1] = FromUtf8(std::string(kChannels[rows_.series[i].channel].unit));
    } else {
      line->data()->clear();
    }
    line->setVisible(shown);
  }
  const bool two_units = std::count(sides_.begin(), sides_.end(), AxisSide::kRight) > 0;
  // Axis titles only where there is more than one channel to tell apart.
  yAxis->setLabel(Overlaid() ? units[0] : QString());
  yAxis2->setLabel(units[1]);
  yAxis2->setVisible(two_units);
  ShowLegend();
  ShowEmptyPlot();
}

void TrendChart::ShowEmptyPlot() {
  const bool empty = rows_.RowCount() == 0;
  hint_->setVisible(empty);
  // A value axis from 0 to 1 over nothing would only puzzle.
  yAxis->setTicks(!empty);
  yAxis->setTickLabels(!empty);
  yAxis->grid()->setVisible(!empty);
  // An empty legend would hold the plot to its own few pixels of width.
  if (empty) legend->expandTo(1, 1);
}

void TrendChart::ShowLimits() {
  if (rows_.series.empty() || !limits_.Any()) {
    limit_marks_->Clear();
    return;
  }
  const std::vector<double>& values = rows_.series.front().values;
  std::vector<double> keys(values.size());
  for (std::size_t r = 0; r < keys.size(); ++r) keys[r] = static_cast<double>(r + 1);
  limit_marks_->SetValueAxis(sides_.empty() || sides_.front() == AxisSide::kLeft ? yAxis : yAxis2);
  limit_marks_->Show(limits_, keys, values, DrawsBars());
}

// Two channels a row where two fit side by side, else one.
void TrendChart::ShowLegend() {
  legend->clearItems();
  legend->setWrap(kLegendColumns);
  std::array<int, kLegendColumns> column_widths{};
  for (std::size_t i = 0; i < rows_.series.size(); ++i) {
    QCPAbstractPlottable* plottable =
        DrawsBars() ? static_cast<QCPAbstractPlottable*>(bars_) : lines_[i];
    plottable->setName(FromUtf8(LegendText(rows_.series[i], decimal_separator_)));
    plottable->addToLegend();
    const QCPLayoutElement* entry = legend->itemWithPlottable(plottable);
    int& column_width = column_widths[i % kLegendColumns];
    column_width = std::max(column_width, entry->minimumOuterSizeHint().width());
    if (DrawsBars()) break;
  }
  const int side_by_side = column_widths[0] + column_widths[1] + legend->columnSpacing() +
                           legend->margins().left() + legend->margins().right();
  if (side_by_side > width()) {
    legend->setWrap(1);
    legend->setFillOrder(QCPLayoutGrid::foColumnsFirst, true);
  }
}

void TrendChart::ShowView() {
  xAxis->setRange(ToRange(View()));
  PlaceRowLabels();
  FitValueAxes();
  SizeMarks();
  replot(rpQueuedReplot);
}

// Puts a label and a tick on every k-th row from row 1 within the view, k
// being the spacing rule's for the visible rows or, when it leaves it to the
// chart, the smallest that fits. The labels stand upright once side by side
// they would overlap.
void TrendChart::PlaceRowLabels() {
  const VisibleRows visible = RowsIn(View(), rows_.RowCount());
  const QFontMetrics metrics(xAxis->tickLabelFont());
  const int axis_length = CategoryAxisLength();
  const int spacing = VisibleRowsPerLabel(visible);
  const int rows_per_label =
      spacing > 0 ? spacing
                  : AutoRowsPerLabel(visible.Count(), axis_length, metrics.height() + kLabelGapPx);

  QVector<double> positions;
  QVector<QString> texts;
  int widest = 0;
  const int first =
      visible.first + (rows_per_label - (visible.first - 1) % rows_per_label) % rows_per_label;
  for (int r = first; r <= visible.last; r += rows_per_label) {
    positions.push_back(r);
    texts.push_back(QString::fromStdString(rows_.labels[r - 1]));
    widest = std::max(widest, metrics.horizontalAdvance(texts.back()));
  }
  row_ticker_->setTicks(positions, texts);
  const bool side_by_side_fits = positions.size() * (widest + kLabelGapPx) <= axis_length;
  xAxis->setTickLabelRotation(side_by_side_fits ? 0 : -90);
}

// Each value axis spans the values of its channels in the visible rows.
void TrendChart::FitValueAxes() {
  const VisibleRows visible = RowsIn(View(), rows_.RowCount());
  std::optional<ValueExtent> extents[2];
  for (std::size_t i = 0; i < rows_.series.size() && visible.Count() > 0; ++i) {
    const std::span<const double> shown =
        std::span(rows_.series[i].values).subspan(visible.first - 1, visible.Count());
    const std::optional<ValueExtent> extent = ExtentOf(shown);
    std::optional<ValueExtent>& joined = extents[sides_[i] == AxisSide::kLeft ? 0 : 1];
    joined = joined ? Joined(*joined, *extent) : extent;
  }
  yAxis->setRange(ToRange(ValueAxisSpan(extents[0], DrawsBars())));
  yAxis2->setRange(ToRange(ValueAxisSpan(extents[1], false)));
}

void TrendChart::SizeMarks() {
  const double pitch_px = CategoryAxisLength() / View().Width();
  const double gap = pitch_px >= kGapFromPitchPx ? std::max(kBarGapShare, 1 / pitch_px) : 0;
  bars_->setWidth(kBarWidthSetting - gap);
  limit_marks_->SetBarWidth(kBarWidthSetting - gap);
  const QCPScatterStyle marker = pitch_px >= kMarkerPitchPx
                                     ? QCPScatterStyle(QCPScatterStyle::ssDisc, kMarkerSizePx)
                                     : QCPScatterStyle(QCPScatterStyle::ssNone);
  for (QCPGraph* line : lines_) line->setScatterStyle(marker);
}

int TrendChart::CategoryAxisLength() const {
  const int value_axes = yAxis2->visible() ? 2 : 1;
  return std::max(1, width() - value_axes * kValueAxisRoomPx - kRightMarginPx);
}

std::optional<int> TrendChart::RowAt(QPointF pointer) const {
  const VisibleRows visible = RowsIn(View(), rows_.RowCount());
  if (visible.Count() == 0 || !axisRect()->rect().contains(pointer.toPoint())) return std::nullopt;
  const std::optional<int> row = NearestRow(xAxis->pixelToCoord(pointer.x()), rows_.RowCount());
  if (!row) return std::nullopt;
  return std::clamp(*row, visible.first, visible.last);
}

void TrendChart::ShowReadout(QPointF pointer) {
  const std::optional<int> row = RowAt(pointer);
  if (!row) {
    Readout()->hide();
    return;
  }
  if (*row != readout_row_ || Readout()->isHidden()) {
    readout_row_ = *row;
    std::string text = zarvo::ReadoutText(rows_, *row, decimal_separator_);
    if (const auto place = frame_shadows_.PlaceAt(rows_.StampOf(*row))) {
      text.append("\n").append(
          SatelliteSkyText(place->elevation_deg, place->sunlit, decimal_separator_));
    }
    Readout()->setText(FromUtf8(text));
  }
  Readout()->ShowBeside(pointer.toPoint());
}

QString TrendChart::HintText() const { return hint_->visible() ? hint_->text() : QString(); }

void TrendChart::resizeEvent(QResizeEvent* event) {
  QCustomPlot::resizeEvent(event);
  if (drawn_) ShowView();
}

bool TrendChart::Click(QPointF pointer) {
  const std::optional<int> row = RowAt(pointer);
  if (row) emit FrameClicked(rows_.FrameOfRow(*row));
  return row.has_value();
}

void TrendChart::ClickTakenBack() { emit FrameClickTakenBack(); }

int TrendChart::RowCount() const {
  return DrawsBars() ? bars_->data()->size() : lines_[0]->data()->size();
}

bool TrendChart::ShowsBars() const { return bars_->visible(); }

QVector<double> TrendChart::TickRows() const { return xAxis->tickVector(); }

QVector<QString> TrendChart::TickLabels() const { return xAxis->tickVectorLabels(); }

}  // namespace zarvo
