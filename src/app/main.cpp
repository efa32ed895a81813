#include <QApplication>

#include "commands/command_seams.h"
#include "ui/form1.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("ZARVO FM Telemetry Decoder"));
  QApplication::setApplicationVersion(QStringLiteral(ZARVO_VERSION));

  zarvo::Form1 window(zarvo::DesktopSeams(), QApplication::applicationDirPath());
  window.show();
  return QApplication::exec();
}
