#pragma once

#include <qcustomplot.h>

#include <QPointF>
#include <QString>
#include <optional>

#include "decoder/chart_view.h"

namespace zarvo {

class ChartReadout;

// One wheel step (120 eighths of a degree) shows this share of the view.
inline constexpr double kZoomPerStep = 0.8;

// A plot the user looks through along its horizontal axis, as both charts
// are: the wheel zooms around the pointer, dragging pans, a double click
// shows the whole again, and the pointer gets a read-out of what lies under
// it. The chart says what the whole is and what a click or the read-out
// tells; this class keeps the view and answers the mouse.
class ZoomablePlot : public QCustomPlot {
  Q_OBJECT

 public:
  // The read-out's text while it is shown, else empty.
  QString ReadoutText() const;

 protected:
  explicit ZoomablePlot(QWidget* parent);

  // The part of the horizontal axis shown.
  AxisSpan ShownSpan() const { return view_; }
  // What zoom and pan keep within; the view is left as it is.
  void SetBounds(const ViewBounds& bounds) { bounds_ = bounds; }
  const ViewBounds& Bounds() const { return bounds_; }
  // Keeps `view` as the view without showing it: for the chart's own
  // changes, which it lays out itself.
  void KeepView(AxisSpan view) { view_ = view; }

  // Lays the chart out for the view the user has just changed.
  virtual void ShowView() = 0;
  // Fills and shows the read-out for the pointer, or hides it.
  virtual void ShowReadout(QPointF pointer) = 0;
  // A click (a press and release without a drag); true when it chose something.
  virtual bool Click(QPointF pointer) = 0;
  // The click that chose something was the first of a double click.
  virtual void ClickTakenBack() {}

  ChartReadout* Readout() const { return readout_; }

  bool event(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  // Shows `view` where it differs from the view shown.
  void ChangeView(AxisSpan view);

  ChartReadout* readout_;
  ViewBounds bounds_;
  AxisSpan view_;

  // A press of the left button, until its release: a click or a drag.
  std::optional<QPointF> pressed_at_;
  AxisSpan view_at_press_;
  bool dragging_ = false;
  // Whether the last click chose something, which a double click takes back.
  bool click_chose_ = false;
};

}  // namespace zarvo
