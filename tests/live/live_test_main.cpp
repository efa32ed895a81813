#include <gtest/gtest.h>

#include <QCoreApplication>

// The links run in Qt's event loop, which the tests spin with bounded waits.
int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
