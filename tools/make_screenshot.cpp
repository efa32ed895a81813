// Renders the main window with a log loaded into a PNG, for the README:
//   make-screenshot LOG.kss OUT.png
// or during a live pass, the log's telemetry frames sent by a TNC on loopback:
//   make-screenshot --live LOG.kss OUT.png
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QScrollBar>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <cstdio>
#include <cstring>

#include "decoder/kiss_splitter.h"
#include "ui/form1.h"

namespace {

// The telemetry frames of a log, each between its FENDs, as a TNC sends them.
QByteArray TelemetryFrames(const QString& log) {
  QFile file(log);
  file.open(QIODevice::ReadOnly);
  const QByteArray bytes = file.readAll();
  QByteArray frames;
  zarvo::KissSplitter splitter;
  const auto keep = [&](const zarvo::KissFrame& frame) {
    if (frame.bytes.size() < 78) return;
    frames += '\xC0';
    frames.append(frame.bytes.data(), static_cast<qsizetype>(frame.bytes.size()));
    frames += '\xC0';
  };
  splitter.Feed(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())), keep);
  splitter.Finish(keep);
  return frames;
}

}  // namespace

int main(int argc, char** argv) {
  const bool live = argc == 4 && std::strcmp(argv[1], "--live") == 0;
  if (live) {
    ++argv;
    --argc;
  }
  if (argc != 3) {
    std::fprintf(stderr, "usage: make-screenshot [--live] LOG.kss OUT.png\n");
    return 2;
  }
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("ZARVO FM Telemetry Decoder"));

  const QStringList logs{QString::fromLocal8Bit(argv[1])};
  QTcpServer tnc;
  tnc.listen(QHostAddress::LocalHost, 0);
  QTemporaryDir record_folder;
  zarvo::Form1 window(
      zarvo::CommandSeams{
          .choose_log_files = [&](QWidget*) { return std::optional<QStringList>(logs); },
          .show_message = [](QWidget*, const zarvo::MessageRequest&) {},
          .process_pending_events = [] { QCoreApplication::processEvents(); },
          .start_detached = [](const QString&, const QStringList&) { return false; },
          .choose_tnc =
              [&](QWidget*) {
                return std::optional<zarvo::ListenRequest>(zarvo::ListenRequest{
                    .tcp_address = QStringLiteral("127.0.0.1:%1").arg(tnc.serverPort()),
                    .record_folder = record_folder.path()});
              },
      },
      QStringLiteral("/nonexistent"));
  window.show();
  if (live) {
    window.findChild<QAction*>(QStringLiteral("MenuFileListen"))->trigger();
    while (!tnc.hasPendingConnections()) {
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    QTcpSocket* line = tnc.nextPendingConnection();
    line->write(TelemetryFrames(logs.front()));
    const auto* counter = window.findChild<QLineEdit*>(QStringLiteral("Text2"));
    for (int pass = 0; pass < 100 && !counter->text().startsWith(QStringLiteral("#120")); ++pass) {
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    QCoreApplication::processEvents();
    if (!window.grab().save(QString::fromLocal8Bit(argv[2]))) return 1;
    return 0;
  }
  window.findChild<QAction*>(QStringLiteral("MenuFileOpen"))->trigger();
  // A frame from the middle of the pass, as a user stepping through would see.
  auto* selector = window.findChild<QScrollBar*>(QStringLiteral("HScroll1"));
  selector->setValue(selector->maximum() / 2);
  QCoreApplication::processEvents();

  if (!window.grab().save(QString::fromLocal8Bit(argv[2]))) {
    std::fprintf(stderr, "make-screenshot: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
