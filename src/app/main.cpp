#include <QApplication>
#include <QCommandLineParser>
#include <QFileInfo>
#include <QIcon>
#include <QTimer>
#include <cstdio>

#include "ui/desktop_seams.h"
#include "ui/form1.h"

namespace {

// Answers --help and --version and ends the program there, as wrong usage
// does (status 2, as zarvo-decode); otherwise gives the log files named, as
// full paths. Needs no display, so it also works over a plain terminal.
QStringList LogFilesNamed(int argc, char** argv) {
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral(
      "Shows and plots the telemetry of the ZARVO satellite from KISS log files (.kss).\n"
      "The FILEs are loaded at start as File > Open Kissfile loads the files chosen:\n"
      "in name order, into one table of up to 1000 frames."));
  parser.addHelpOption();
  parser.addVersionOption();
  parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("KISS log files to load"),
                               QStringLiteral("[FILE...]"));
  if (!parser.parse(arguments)) {
    std::fprintf(stderr, "zarvo-decoder: %s\nTry 'zarvo-decoder --help'.\n",
                 qPrintable(parser.errorText()));
    std::exit(2);
  }
  if (parser.isSet(QStringLiteral("help")) || parser.isSet(QStringLiteral("version"))) {
    const QCoreApplication app(argc, argv);  // names the program in the help
    if (parser.isSet(QStringLiteral("help"))) parser.showHelp(0);
    parser.showVersion();
  }

  QStringList files;
  for (const QString& file : parser.positionalArguments()) {
    files << QFileInfo(file).absoluteFilePath();
  }
  return files;
}

// Qt aborts when it finds no display; a user started from a plain terminal
// should read why instead.
bool HasDisplay() {
  return qEnvironmentVariableIsSet("QT_QPA_PLATFORM") || qEnvironmentVariableIsSet("DISPLAY") ||
         qEnvironmentVariableIsSet("WAYLAND_DISPLAY");
}

void SetNames() {
  QCoreApplication::setApplicationName(QStringLiteral("ZARVO FM Telemetry Decoder"));
  QCoreApplication::setApplicationVersion(QStringLiteral(ZARVO_VERSION));
}

}  // namespace

int main(int argc, char* argv[]) {
  SetNames();
  const QStringList files = LogFilesNamed(argc, argv);
  if (!HasDisplay()) {
    std::fprintf(stderr,
                 "zarvo-decoder: no display to show the window on (DISPLAY is not set); "
                 "zarvo-decode decodes logs without one\n");
    return 1;
  }

  QApplication app(argc, argv);
  QGuiApplication::setDesktopFileName(QStringLiteral("org.zarvo.TelemetryDecoder"));
  QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("org.zarvo.TelemetryDecoder")));

  zarvo::Form1 window(zarvo::DesktopSeams(), QApplication::applicationDirPath());
  window.show();
  if (!files.isEmpty()) {
    // Once the event loop runs, so the window is drawn before the first file is read.
    QTimer::singleShot(0, &window, [&window, files] { window.OpenLogFiles(files); });
  }
  return QApplication::exec();
}
