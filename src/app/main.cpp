#include <QApplication>
#include <QCommandLineParser>
#include <QFileInfo>
#include <QIcon>
#include <QTimer>

#include "ui/desktop_seams.h"
#include "ui/form1.h"

namespace {

// Help and version are text only; answering them needs no display, so they
// also work over a plain terminal.
bool AsksForTextOnly(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const QByteArray arg(argv[i]);
    if (arg == "--") return false;
    if (arg == "-h" || arg == "--help" || arg == "--help-all" || arg == "-v" ||
        arg == "--version") {
      return true;
    }
  }
  return false;
}

// Answers --help and --version (and wrong usage) and ends the program there;
// otherwise gives the log files named, as full paths.
QStringList LogFilesNamed(const QCoreApplication& app) {
  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral(
      "Shows and plots the telemetry of the ZARVO satellite from KISS log files (.kss).\n"
      "The FILEs are loaded at start as File > Open Kissfile loads the files chosen:\n"
      "in name order, into one table of up to 1000 frames."));
  parser.addHelpOption();
  parser.addVersionOption();
  parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("KISS log files to load"),
                               QStringLiteral("[FILE...]"));
  parser.process(app);

  QStringList files;
  for (const QString& file : parser.positionalArguments()) {
    files << QFileInfo(file).absoluteFilePath();
  }
  return files;
}

void SetNames() {
  QCoreApplication::setApplicationName(QStringLiteral("ZARVO FM Telemetry Decoder"));
  QCoreApplication::setApplicationVersion(QStringLiteral(ZARVO_VERSION));
}

}  // namespace

int main(int argc, char* argv[]) {
  SetNames();
  if (AsksForTextOnly(argc, argv)) {
    const QCoreApplication app(argc, argv);
    LogFilesNamed(app);  // prints and exits
    return 0;
  }

  QApplication app(argc, argv);
  QGuiApplication::setDesktopFileName(QStringLiteral("org.zarvo.TelemetryDecoder"));
  QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("org.zarvo.TelemetryDecoder")));
  const QStringList files = LogFilesNamed(app);

  zarvo::Form1 window(zarvo::DesktopSeams(), QApplication::applicationDirPath());
  window.show();
  if (!files.isEmpty()) {
    // Once the event loop runs, so the window is drawn before the first file is read.
    QTimer::singleShot(0, &window, [&window, files] { window.OpenLogFiles(files); });
  }
  return QApplication::exec();
}
