// Renders the main window with a log loaded into a PNG, for the README:
//   make-screenshot LOG.kss OUT.png
//   make-screenshot --chart LOG.kss OUT.png
//   make-screenshot --live [LIMITS.ini] LOG.kss OUT.png
//   make-screenshot --limits LIMITS.ini LOG.kss OUT.png
//   make-screenshot --history LIMITS.ini ARCHIVE OUT.png
//   make-screenshot --history-orbit STATION.ini ARCHIVE OUT.png
// --chart shows only the chart box, with three channels overlaid, zoomed in
// around the middle of the pass and the pointer's read-out; --live shows the
// window during a live pass, the log's telemetry frames sent by a TNC on
// loopback (with health limits, if given, at the frame where the most
// channels are out of them); --limits shows the window with those health limits, at the
// frame where the most channels are out of them, a red one chosen;
// --history shows the History window on that archive, all of it, with the
// read-out of a point near the middle; --history-orbit the same with the
// station of that station.ini, so that an archive with orbital elements shows
// its missed passes (from 10° up) and the shadow.
#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QRadioButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QWheelEvent>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "decoder/kiss_reader.h"
#include "decoder/kiss_splitter.h"
#include "limits/table_checks.h"
#include "ui/form1.h"
#include "ui/history_chart.h"
#include "ui/history_window.h"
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

// The telemetry frames of a log, each between its FENDs, as a TNC sends them.
QByteArray TelemetryFrames(const QString& log) {
  QFile file(log);
  file.open(QIODevice::ReadOnly);
  const QByteArray bytes = file.readAll();
  QByteArray frames;
  zarvo::KissSplitter splitter;
  const auto keep = [&](const zarvo::KissFrame& frame) {
    if (frame.bytes.size() < zarvo::kTelemetryMinFrameBytes) return;
    frames += '\xC0';
    frames.append(frame.bytes.data(), static_cast<qsizetype>(frame.bytes.size()));
    frames += '\xC0';
  };
  splitter.Feed(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())), keep);
  splitter.Finish(keep);
  return frames;
}

// Starts listening and sends the log's frames as the TNC, until the counter
// shows them all.
void ReceiveLive(zarvo::Form1& window, QTcpServer& tnc, const QString& log) {
  window.findChild<QAction*>(QStringLiteral("MenuFileListen"))->trigger();
  while (!tnc.hasPendingConnections()) {
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
  QTcpSocket* line = tnc.nextPendingConnection();
  const QByteArray frames = TelemetryFrames(log);
  line->write(frames);
  const auto* counter = window.findChild<QLineEdit*>(QStringLiteral("Text2"));
  const QString all = QStringLiteral("/ %1").arg(frames.count("\xC0\xC0") + 1);
  for (int pass = 0; pass < 100 && !counter->text().endsWith(all); ++pass) {
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  }
  QCoreApplication::processEvents();
}

// Shows the frame with the most channels out of limits and clicks the first
// red channel there (else the first yellow one).
void ShowMostOutOfLimits(zarvo::Form1& window) {
  zarvo::TableChecks table_checks(window.Limits());
  table_checks.Follow(window.Frames());
  const std::span<const zarvo::FrameChecks> checks = table_checks.Held(window.Frames());
  const auto out_of_limits = [](const zarvo::FrameChecks& frame) {
    return std::ranges::count_if(frame, [](const zarvo::LimitCheck& check) {
      return check.state != zarvo::LimitState::kNormal;
    });
  };
  const auto most = std::ranges::max_element(checks, {}, out_of_limits);
  if (most == checks.end()) return;
  const auto chosen = std::ranges::max_element(
      *most, {}, [](const zarvo::LimitCheck& check) { return static_cast<int>(check.state); });
  window.findChild<QRadioButton*>(QStringLiteral("Option1_%1").arg(chosen - most->begin()))
      ->click();
  window.findChild<QScrollBar*>(QStringLiteral("HScroll1"))
      ->setValue(window.Frames().FirstFrame() + static_cast<int>(most - checks.begin()));
  QCoreApplication::processEvents();
}

// Opens View → History… at a size for the README and points at the middle
// of the chart.
QWidget* ShowHistory(zarvo::Form1& window, bool orbit) {
  window.findChild<QAction*>(QStringLiteral("MenuViewHistory"))->trigger();
  auto* history = window.findChild<zarvo::HistoryWindow*>(QStringLiteral("HistoryWindow"));
  history->resize(1000, 640);
  if (orbit) history->findChild<QSpinBox*>(QStringLiteral("HistoryMinElevation"))->setValue(10);
  QCoreApplication::processEvents();
  // The frames and the pass list's sources come from the History reader's thread.
  const QDeadlineTimer deadline(10'000);
  while (history->Reading() && !deadline.hasExpired()) {
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  }
  auto* chart = history->findChild<zarvo::HistoryChart*>(QStringLiteral("HistoryChart"));
  if (!chart->Points().empty()) {
    const zarvo::HistoryPoint& point = chart->Points()[chart->Points().size() * 2 / 5];
    const QPoint pointer(int(chart->xAxis->coordToPixel(point.time)),
                         int(chart->yAxis->coordToPixel(point.values[0].mean)));
    QMouseEvent move(QEvent::MouseMove, pointer, chart->mapToGlobal(pointer), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(chart, &move);
    QCoreApplication::processEvents();
  }
  return history;
}

}  // namespace

int main(int argc, char** argv) {
  const bool chart_only = argc == 4 && std::strcmp(argv[1], "--chart") == 0;
  const bool live = (argc == 4 || argc == 5) && std::strcmp(argv[1], "--live") == 0;
  const bool limits = argc == 5 && std::strcmp(argv[1], "--limits") == 0;
  const bool orbit_history = argc == 5 && std::strcmp(argv[1], "--history-orbit") == 0;
  const bool history = (argc == 5 && std::strcmp(argv[1], "--history") == 0) || orbit_history;
  if (argc != 3 && !chart_only && !live && !limits && !history) {
    std::fprintf(stderr,
                 "usage: make-screenshot [--chart | --live [LIMITS.ini] | --limits LIMITS.ini] "
                 "LOG.kss OUT.png\n"
                 "       make-screenshot --history LIMITS.ini ARCHIVE OUT.png\n"
                 "       make-screenshot --history-orbit STATION.ini ARCHIVE OUT.png\n");
    return 2;
  }
  const std::string limits_path = argc == 5 && !orbit_history ? argv[2] : "";
  const std::string station_path = orbit_history ? argv[2] : "";
  const char* log = argv[argc - 2];
  const char* out = argv[argc - 1];
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("ZARVO FM Telemetry Decoder"));

  const QStringList logs{QString::fromLocal8Bit(log)};
  QTcpServer tnc;
  tnc.listen(QHostAddress::LocalHost, 0);
  QTemporaryDir record_folder;
  zarvo::Form1 window(
      zarvo::CommandSeams{
          .choose_log_files = [&]() { return std::optional<QStringList>(logs); },
          .show_message = [](const zarvo::MessageRequest&) {},
          .process_pending_events = [] { QCoreApplication::processEvents(); },
          .start_detached = [](const QString&, const QStringList&) { return false; },
          .choose_tnc =
              [&]() {
                return std::optional<zarvo::ListenRequest>(zarvo::ListenRequest{
                    .tcp_address = QStringLiteral("127.0.0.1:%1").arg(tnc.serverPort()),
                    .record_folder = record_folder.path()});
              },
          .limits_path = [&limits_path] { return limits_path; },
          .archive_path = [&] { return history ? std::string(log) : std::string(); },
          .station_settings_path = [&station_path] { return station_path; },
      },
      QStringLiteral("/nonexistent"));
  window.show();

  QWidget* shown = &window;
  if (live) {
    ReceiveLive(window, tnc, logs.front());
    if (!limits_path.empty()) ShowMostOutOfLimits(window);
  } else if (history) {
    shown = ShowHistory(window, orbit_history);
  } else {
    window.findChild<QAction*>(QStringLiteral("MenuFileOpen"))->trigger();
    // A frame from the middle of the pass, as a user stepping through would see.
    auto* selector = window.findChild<QScrollBar*>(QStringLiteral("HScroll1"));
    selector->setValue(selector->maximum() / 2);
    QCoreApplication::processEvents();
    if (limits) ShowMostOutOfLimits(window);
  }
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
