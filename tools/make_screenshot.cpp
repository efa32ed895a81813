// Renders the main window with a log loaded into a PNG, for the README:
//   make-screenshot LOG.kss OUT.png
//   make-screenshot --chart LOG.kss OUT.png
// The second form shows only the chart box, with three channels overlaid,
// zoomed in around the middle of the pass and the pointer's read-out.
#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QMouseEvent>
#include <QScrollBar>
#include <QWheelEvent>
#include <cstdio>
#include <cstring>

#include "ui/form1.h"
#include "ui/trend_chart.h"

namespace {

void PointAndZoom(zarvo::TrendChart& chart) {
  const auto at = [&chart](double row) {
    return QPoint(int(chart.xAxis->coordToPixel(row)), chart.axisRect()->center().y());
  };
  const double middle = chart.View().upper / 2;
  QWheelEvent wheel(at(middle), chart.mapToGlobal(at(middle)), QPoint(), QPoint(0, 4 * 120),
                    Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(&chart, &wheel);
  QCoreApplication::processEvents();
  const QPoint pointer = at(middle - chart.View().Width() / 6);
  QMouseEvent move(QEvent::MouseMove, pointer, chart.mapToGlobal(pointer), Qt::NoButton,
                   Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&chart, &move);
  QCoreApplication::processEvents();
}

}  // namespace

int main(int argc, char** argv) {
  const bool chart_only = argc == 4 && std::strcmp(argv[1], "--chart") == 0;
  if (argc != 3 && !chart_only) {
    std::fprintf(stderr, "usage: make-screenshot [--chart] LOG.kss OUT.png\n");
    return 2;
  }
  const char* log = argv[argc - 2];
  const char* out = argv[argc - 1];
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("ZARVO FM Telemetry Decoder"));

  const QStringList logs{QString::fromLocal8Bit(log)};
  zarvo::Form1 window(
      zarvo::CommandSeams{
          .choose_log_files = [&](QWidget*) { return std::optional<QStringList>(logs); },
          .show_message = [](QWidget*, const zarvo::MessageRequest&) {},
          .process_pending_events = [] { QCoreApplication::processEvents(); },
          .start_detached = [](const QString&, const QStringList&) { return false; },
          .choose_chart_file = [](QWidget*, const QString&) { return std::optional<QString>(); },
      },
      QStringLiteral("/nonexistent"));
  window.show();
  window.findChild<QAction*>(QStringLiteral("MenuFileOpen"))->trigger();
  // A frame from the middle of the pass, as a user stepping through would see.
  auto* selector = window.findChild<QScrollBar*>(QStringLiteral("HScroll1"));
  selector->setValue(selector->maximum() / 2);
  QCoreApplication::processEvents();

  QWidget* shown = &window;
  if (chart_only) {
    for (int channel : {13, 5}) window.OverlayChannel(channel);  // solar volts, battery current
    QCoreApplication::processEvents();
    PointAndZoom(*window.findChild<zarvo::TrendChart*>(QStringLiteral("MSChart1")));
    shown = window.findChild<QGroupBox*>(QStringLiteral("Frame1"));
  }
  if (!shown->grab().save(QString::fromLocal8Bit(out))) {
    std::fprintf(stderr, "make-screenshot: cannot write %s\n", out);
    return 1;
  }
  return 0;
}
