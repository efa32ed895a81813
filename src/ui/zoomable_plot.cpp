/*
 * Turns the mouse on a QCustomPlot into a view along its horizontal axis. A press records where it
 * began and the view at that time; a move past the drag distance pans from that view; a release
 * without a drag goes to Click; a double click takes back a click that chose something and shows
 * the whole; the wheel zooms around the pointer. Each change of view passes through ChangeView, so
 * the chart's ShowView runs only for a view that differs.
 */
#include "ui/zoomable_plot.h"

#include <QApplication>
#include <algorithm>
#include <cmath>
#include <utility>

#include "ui/chart_readout.h"

namespace zarvo {
namespace {

// Angle deltas come in eighths of a degree, so a delta of 240 is 2 steps, and the view shrinks to
// 0.8^2 = 0.64 of its width.
constexpr double kWheelStep = 120;

}  // namespace

ZoomablePlot::ZoomablePlot(QWidget* parent)
    : QCustomPlot(parent), readout_(new ChartReadout(this)) {
  // Without tracking, moves would arrive only while a button is held, and the read-out could not
  // follow a bare pointer.
  setMouseTracking(true);
}

QString ZoomablePlot::ReadoutText() const {
  return readout_->isHidden() ? QString() : readout_->text();
}

void ZoomablePlot::ChangeView(AxisSpan view) {
  // Moves that land on the same view do not lay the chart out again.
  if (view == view_) return;
  view_ = view;
  ShowView();
}

bool ZoomablePlot::event(QEvent* event) {
  // The read-out stands in for the tool tip while it is shown.
  if (event->type() == QEvent::ToolTip && readout_->isVisible()) return true;
  return QCustomPlot::event(event);
}

void ZoomablePlot::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  pressed_at_ = event->position();
  view_at_press_ = view_;
  dragging_ = false;
}

void ZoomablePlot::mouseMoveEvent(QMouseEvent* event) {
  if (pressed_at_ && (event->buttons() & Qt::LeftButton)) {
    const double moved_px = event->position().x() - pressed_at_->x();
    // Once begun, a drag stays a drag even if the pointer comes back within the drag distance, so
    // its release is no click.
    if (dragging_ || std::abs(moved_px) >= QApplication::startDragDistance()) {
      dragging_ = true;
      // The pan is measured from the view at the press, not the current view. Example: a view 100
      // wide over 400 px gives 0.25 per px, so dragging 40 px right moves the view 10 to the left.
      // The max with 1 keeps a zero-width plot from dividing by zero.
      const double per_px = view_at_press_.Width() / std::max(1, axisRect()->width());
      ChangeView(PanBy(view_at_press_, -moved_px * per_px, bounds_.whole));
    }
  }
  ShowReadout(event->position());
}

void ZoomablePlot::mouseReleaseEvent(QMouseEvent* event) {
  // A release with no press recorded, such as the one after a double click, is ignored.
  if (event->button() != Qt::LeftButton || !pressed_at_) return;
  const bool clicked = !dragging_;
  pressed_at_.reset();
  dragging_ = false;
  click_chose_ = clicked && Click(event->position());
}

void ZoomablePlot::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  pressed_at_.reset();  // the release that ends it is no click
  // The exchange clears the flag, so ClickTakenBack runs once per chosen click.
  if (std::exchange(click_chose_, false)) ClickTakenBack();
  ChangeView(bounds_.whole);
}

void ZoomablePlot::wheelEvent(QWheelEvent* event) {
  // Accepted even when it brings no step, so the wheel does not pass on to a parent widget.
  event->accept();
  const double steps = event->angleDelta().y() / kWheelStep;
  if (steps == 0) return;
  const double pointer_x = event->position().x();
  const double centre = xAxis->pixelToCoord(pointer_x);
  // The axis rectangle's left edge and width, compared before and after the layout, tell whether
  // the plot moved under the pointer.
  const auto plot_across = [this] { return std::pair(axisRect()->left(), axisRect()->width()); };
  const auto before = plot_across();
  ChangeView(ZoomAround(view_, centre, std::pow(kZoomPerStep, steps), bounds_));
  // New value labels may widen or narrow the plot; what was under the
  // pointer is moved back under it.
  updateLayout();
  if (plot_across() != before) {
    ChangeView(PanBy(view_, centre - xAxis->pixelToCoord(pointer_x), bounds_.whole));
  }
  ShowReadout(event->position());
}

void ZoomablePlot::leaveEvent(QEvent* event) {
  readout_->hide();
  QCustomPlot::leaveEvent(event);
}

}  // namespace zarvo
