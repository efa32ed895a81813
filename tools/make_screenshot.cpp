// Renders the main window with a log loaded into a PNG, for the README:
//   make-screenshot LOG.kss OUT.png
#include <QAction>
#include <QApplication>
#include <QScrollBar>
#include <cstdio>

#include "ui/form1.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: make-screenshot LOG.kss OUT.png\n");
    return 2;
  }
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("ZARVO FM Telemetry Decoder"));

  const QStringList logs{QString::fromLocal8Bit(argv[1])};
  zarvo::Form1 window(
      zarvo::CommandSeams{
          .choose_log_files = [&](QWidget*) { return std::optional<QStringList>(logs); },
          .show_message = [](QWidget*, const zarvo::MessageRequest&) {},
          .process_pending_events = [] { QCoreApplication::processEvents(); },
          .start_detached = [](const QString&, const QStringList&) { return false; },
      },
      QStringLiteral("/nonexistent"));
  window.show();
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
