// Both charts take the mouse the same way: a wheel step, a drag and a double
// click move their views alike, be the axis rows or seconds.
#include "ui/zoomable_plot.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QtTest/QTest>
#include <functional>

#include "decoder/chart_rows.h"
#include "decoder/frame_table.h"
#include "ui/history_chart.h"
#include "ui/trend_chart.h"

namespace zarvo {
namespace {

// The trend chart's box in the main window.
constexpr QSize kChartSize(657, 249);

// A thousand identical frames give the trend chart a row axis wide enough that two wheel steps and
// a 50-pixel drag change the view by clearly measurable amounts.
ChartRows ThousandRows() {
  FrameTable table;
  for (int i = 1; i <= 1000; ++i) table.StoreFrame("0102", "2017-05-07 08:00:00");
  return BuildChartRows(table, 0);
}

// The event's button is always the left one; `held` gives the buttons down after the event, so a
// release passes NoButton.
void Send(QWidget& chart, QEvent::Type type, QPoint at, Qt::MouseButtons held) {
  QMouseEvent event(type, at, chart.mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
  QCoreApplication::sendEvent(&chart, &event);
}

TEST(ZoomablePlot, BothChartsZoomPanAndShowTheWholeAlike) {
  TrendChart trend;
  trend.Draw(ThousandRows(), false);
  HistoryChart history;
  // Thirty days of seconds, 2,592,000 wide, against the trend chart's thousand rows: the same
  // gestures must act alike whatever the axis unit.
  history.SetPeriod({1.5e9, 1.5e9 + 30 * 86400.0});
  struct Chart {
    const char* name;
    QCustomPlot* plot;
    std::function<AxisSpan()> view;
  };
  const Chart charts[] = {
      {"trend", &trend, [&] { return trend.View(); }},
      {"history", &history,
       [&] {
         return AxisSpan{history.View().from, history.View().to};
       }},
  };
  for (const Chart& chart : charts) {
    QCustomPlot& plot = *chart.plot;
    plot.resize(kChartSize);
    plot.show();
    plot.replot();
    const AxisSpan whole = chart.view();
    // The tolerance scales with the span: for the history chart it is about 0.0026 s, for the
    // trend chart about a millionth of a row.
    const double tolerance = whole.Width() * 1e-9;
    // A quarter across rather than the centre, so that zooming about the pointer is told apart
    // from zooming about the middle.
    const QPoint pointer(plot.axisRect()->left() + plot.axisRect()->width() / 4,
                         plot.axisRect()->center().y());
    const double under_pointer = plot.xAxis->pixelToCoord(pointer.x());

    // Two notches of 120 each; each notch keeps 0.8 of the width, so the view narrows to 0.64 of
    // the whole while the coordinate under the pointer stays within a pixel.
    QWheelEvent wheel(pointer, plot.mapToGlobal(pointer), {}, {0, 2 * 120}, Qt::NoButton, {},
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&plot, &wheel);
    plot.replot();
    const AxisSpan zoomed = chart.view();
    EXPECT_NEAR(zoomed.Width(), whole.Width() * 0.8 * 0.8, tolerance) << chart.name;
    EXPECT_NEAR(plot.xAxis->coordToPixel(under_pointer), pointer.x(), 1) << chart.name;

    const QPoint dragged_to = pointer + QPoint(50, 0);
    Send(plot, QEvent::MouseButtonPress, pointer, Qt::LeftButton);
    Send(plot, QEvent::MouseMove, dragged_to, Qt::LeftButton);
    Send(plot, QEvent::MouseButtonRelease, dragged_to, Qt::NoButton);
    // Dragging 50 pixels right moves the content with the mouse, so the lower bound falls by 50
    // pixels' worth of coordinate and the width is kept.
    const double per_px = zoomed.Width() / plot.axisRect()->width();
    EXPECT_NEAR(chart.view().lower, zoomed.lower - 50 * per_px, tolerance) << chart.name;
    EXPECT_NEAR(chart.view().Width(), zoomed.Width(), tolerance) << chart.name;

    // A double click restores the exact starting view, so equality is checked, not nearness.
    QTest::mouseDClick(&plot, Qt::LeftButton, {}, pointer);
    EXPECT_EQ(chart.view(), whole) << chart.name;
  }
}

}  // namespace
}  // namespace zarvo
