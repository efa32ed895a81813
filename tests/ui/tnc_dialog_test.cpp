/*
 * Checks the validation TncDialog runs when it is accepted, and the folder it proposes by default.
 * Each case builds a dialog from a request and accepts it as the Listen button does. A zero-delay
 * timer catches any warning box that opens during that accept. The second test points HOME at an
 * empty folder, then reads the proposed record folder from the open dialog before rejecting it.
 */
#include "ui/tnc_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include "support/kiss_log_builder.h"

namespace zarvo {
namespace {

TEST(TncDialog, HandsBackWhatWasChosenAndRefusesWhatCannotWork) {
  const testing::TempFolder folder;
  const QString logs = QString::fromStdString(folder.path().string());
  struct Case {
    std::string name;
    ListenRequest request;
    QString warning;  // empty: accepted
  };
  // TCP with a bracketed IPv6 host and port is accepted, and so is a serial TNC whose address
  // field is not a valid address, because that field is not checked in serial mode.
  const Case cases[] = {
      {"a TCP TNC", {.serial = false, .tcp_address = "[::1]:8001", .record_folder = logs}, ""},
      {"a serial TNC",
       {.serial = true, .tcp_address = "x", .serial_device = "/dev/ttyUSB0",
        .serial_speed = 1200, .record_folder = logs},
       ""},
      {"no port", {.serial = false, .tcp_address = "127.0.0.1", .record_folder = logs},
       "The address must be HOST:PORT, such as 127.0.0.1:8001."},
      {"no device", {.serial = true, .serial_device = "", .record_folder = logs},
       "Give the serial device and its speed."},
      {"no folder",
       {.serial = false, .tcp_address = "127.0.0.1:8001", .record_folder = logs + "/gone"},
       "The folder for recorded logs does not exist."},
  };
  for (const Case& row : cases) {
    TncDialog dialog(row.request);
    QString warning;
    // The timer fires inside the modal warning box's event loop, records the box's text and
    // accepts the box, so the dialog's accept can return.
    QTimer::singleShot(0, [&warning] {
      for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<QMessageBox*>(widget);
        if (box != nullptr && box->isVisible()) {
          warning = box->text();
          box->accept();
        }
      }
    });
    // QDialog::accept is virtual, so this call through the base reference still reaches the
    // dialog's own checks.
    static_cast<QDialog&>(dialog).accept();  // as the Listen button does
    EXPECT_EQ(warning, row.warning) << row.name;
    // A warning must leave the dialog unaccepted, and no warning must leave it accepted.
    EXPECT_EQ(dialog.result() == QDialog::Accepted, row.warning.isEmpty()) << row.name;
    // Whether the dialog was accepted or refused, the request must come back exactly as it was
    // given.
    const ListenRequest got = dialog.Request();
    EXPECT_EQ(got.serial, row.request.serial) << row.name;
    EXPECT_EQ(got.tcp_address, row.request.tcp_address) << row.name;
    EXPECT_EQ(got.serial_device, row.request.serial_device) << row.name;
    EXPECT_EQ(got.serial_speed, row.request.serial_speed) << row.name;
    EXPECT_EQ(got.record_folder, row.request.record_folder) << row.name;
  }
}

// A fresh account has no Documents folder: listening must not fail on it.
TEST(TncDialog, MakesTheDefaultFolderForRecordedLogs) {
  const testing::TempFolder home;
  const QByteArray old_home = qgetenv("HOME");
  // With HOME at an empty folder and XDG_CONFIG_HOME unset, the remembered settings and the
  // default Documents folder are looked up under the new, empty home.
  qputenv("HOME", QByteArray::fromStdString(home.path().string()));
  qunsetenv("XDG_CONFIG_HOME");
  QString shown_folder;
  // Reads the folder the dialog proposes while it is open, then rejects the dialog so the call
  // below returns.
  QTimer::singleShot(0, [&shown_folder] {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      if (auto* dialog = qobject_cast<TncDialog*>(widget); dialog && dialog->isVisible()) {
        shown_folder = dialog->Request().record_folder;
        dialog->reject();
      }
    }
  });
  // Rejecting the dialog makes the function report false.
  EXPECT_FALSE(ChooseTncWithRememberedSettings(nullptr));
  // HOME is restored straight after the call, while XDG_CONFIG_HOME stays unset for the rest of
  // the run.
  qputenv("HOME", old_home);

  const QString want = QString::fromStdString((home.path() / "Documents" / "ZARVO").string());
  EXPECT_EQ(shown_folder, want);
  // The folder must exist even though the dialog was rejected.
  EXPECT_TRUE(QDir(want).exists());
}

}  // namespace
}  // namespace zarvo
