#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTemporaryDir>

// The links run in Qt's event loop, which the tests spin with bounded waits.
int main(int argc, char** argv) {
  // The programs run here read no settings of the user's: whatever the
  // user's station.ini enables is not shared from a test.
  const QTemporaryDir config_home;
  qputenv("XDG_CONFIG_HOME", config_home.path().toLocal8Bit());
  QCoreApplication app(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
