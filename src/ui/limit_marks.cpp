/*
 * Marks on a QCustomPlot chart where values pass their limits: one bars plottable and one scatter
 * graph for each of yellow and red, made once by the constructor, and a horizontal line item for
 * each limit, made anew on every Show. Show clears the old marks, draws the limit lines, sorts
 * each row that is not normal by its state and gives the marked points either to the bars or to
 * the scatter graphs. SetValueAxis moves every mark to another value axis, and SetBarWidth sets
 * the bars' width in key units.
 */
#include "ui/limit_marks.h"

#include "limits/limit_colours.h"
#include "ui/window_style.h"

namespace zarvo {
namespace {

// A marked point is a little larger than the line's own markers, so it shows
// over them, and where the line has none.
constexpr double kPointSizePx = 6;

// Yellow takes slot 0 and red slot 1; Show skips normal rows before asking, so no other state
// reaches it.
int IndexOf(LimitState state) { return state == LimitState::kRed ? 1 : 0; }

QColor LineColour(LimitState state) {
  return ToQColor(state == LimitState::kRed ? kRedLimitLine : kYellowLimitLine);
}

// Called only from the constructor, with yellow and red, the two states whose background is
// dereferenced here.
QColor FillColour(LimitState state) { return ToQColor(*LimitBackground(state)); }

}  // namespace

LimitMarks::LimitMarks(QCPAxis* key_axis, QCPAxis* value_axis)
    : plot_(key_axis->parentPlot()), key_axis_(key_axis), value_axis_(value_axis) {
  for (const LimitState state : {LimitState::kYellow, LimitState::kRed}) {
    const int i = IndexOf(state);
    const QString name = QString::fromLatin1(LimitStateName(state).data());
    bars_[i] = new QCPBars(key_axis, value_axis);
    bars_[i]->setObjectName(name + QStringLiteral("LimitBars"));
    // The bar width is then in key-axis units, which SetBarWidth sets.
    bars_[i]->setWidthType(QCPBars::wtPlotCoords);
    bars_[i]->setBrush(FillColour(state));
    bars_[i]->setPen(Qt::NoPen);
    bars_[i]->setAntialiased(false);
    points_[i] = new QCPGraph(key_axis, value_axis);
    points_[i]->setObjectName(name + QStringLiteral("LimitPoints"));
    points_[i]->setLineStyle(QCPGraph::lsNone);
    points_[i]->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssDisc, LineColour(state),
                                                FillColour(state), kPointSizePx));
    for (QCPAbstractPlottable* plottable :
         std::initializer_list<QCPAbstractPlottable*>{bars_[i], points_[i]}) {
      // The marks stay out of the legend and cannot be selected on the chart.
      plottable->removeFromLegend();
      plottable->setSelectable(QCP::stNone);
    }
  }
}

void LimitMarks::Show(const ChartLimits& limits, std::span<const double> keys,
                      std::span<const double> values, bool bars) {
  Clear();
  for (const LimitLine& limit : limits.lines) {
    auto* line = new QCPItemStraightLine(plot_);
    line->setObjectName(QStringLiteral("LimitLine"));
    line->setSelectable(false);
    line->setPen(QPen(LineColour(limit.state), 1));
    for (QCPItemPosition* end : {line->point1, line->point2}) {
      end->setAxes(key_axis_, value_axis_);
    }
    // Two points at keys 0 and 1 with the same value make the straight line horizontal, running
    // across the whole plot at the limit's value.
    line->point1->setCoords(0, limit.value);
    line->point2->setCoords(1, limit.value);
    lines_.push_back(line);
  }
  std::array<QVector<double>, 2> marked_keys;
  std::array<QVector<double>, 2> marked_values;
  // Only rows present in all three spans are marked: 10 states with 8 keys mark at most 8 rows.
  const std::size_t count = std::min({limits.states.size(), keys.size(), values.size()});
  for (std::size_t row = 0; row < count; ++row) {
    if (limits.states[row] == LimitState::kNormal) continue;
    marked_keys[IndexOf(limits.states[row])].push_back(keys[row]);
    marked_values[IndexOf(limits.states[row])].push_back(values[row]);
  }
  for (int i = 0; i < 2; ++i) {
    // Only the bars or only the points get new data; Clear has already emptied the other kind, so
    // one Show never draws both.
    if (bars) {
      // The true argument tells QCustomPlot the keys are already sorted, so keys must come in
      // ascending order.
      bars_[i]->setData(marked_keys[i], marked_values[i], true);
    } else {
      points_[i]->setData(marked_keys[i], marked_values[i], true);
    }
  }
}

void LimitMarks::Clear() {
  // QCustomPlot deletes an item it removes, so the list is emptied straight after to drop the
  // stale pointers.
  for (QCPItemStraightLine* line : lines_) plot_->removeItem(line);
  lines_.clear();
  for (int i = 0; i < 2; ++i) {
    // Only the data goes; the plottables stay on the plot for the next Show.
    bars_[i]->data()->clear();
    points_[i]->data()->clear();
  }
}

void LimitMarks::SetValueAxis(QCPAxis* value_axis) {
  value_axis_ = value_axis;
  for (int i = 0; i < 2; ++i) {
    bars_[i]->setValueAxis(value_axis);
    points_[i]->setValueAxis(value_axis);
  }
  for (QCPItemStraightLine* line : lines_) {
    // The existing limit lines are moved to the new axis as well, so they keep their values until
    // the next Show.
    for (QCPItemPosition* end : {line->point1, line->point2}) end->setAxes(key_axis_, value_axis);
  }
}

void LimitMarks::SetBarWidth(double width) {
  for (QCPBars* bars : bars_) bars->setWidth(width);
}

}  // namespace zarvo
