/*
 * Builds the "Listen to TNC" dialog: a choice between TCP and serial, the fields for each, and a
 * folder for recorded logs with a browse button. Request reads the fields back, and accept checks
 * the request against the chosen transport and the folder, showing a warning instead of closing.
 * ChooseTncWithRememberedSettings fills the dialog from the user's settings, using defaults when
 * no value was saved. It writes an accepted choice back under the tnc/ keys, and nothing is
 * written on cancel.
 */
#include "ui/tnc_dialog.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>

#include "commands/user_settings.h"
#include "decoder/tnc_address.h"

namespace zarvo {
namespace {

// No parent is given here, because the form layout, set on the dialog, reparents each edit when it
// is added.
QLineEdit* MakeEdit(const QString& name, const QString& accessible_name, const QString& text) {
  auto* edit = new QLineEdit(text);
  edit->setObjectName(name);
  edit->setAccessibleName(accessible_name);
  return edit;
}

}  // namespace

TncDialog::TncDialog(const ListenRequest& initial, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("TncDialog"));
  setWindowTitle(QStringLiteral("Listen to TNC"));

  tcp_ = new QRadioButton(QStringLiteral("KISS over TCP (HOST:PORT)"));
  tcp_->setObjectName(QStringLiteral("TncTcp"));
  serial_ = new QRadioButton(QStringLiteral("Serial line"));
  serial_->setObjectName(QStringLiteral("TncSerial"));
  (initial.serial ? serial_ : tcp_)->setChecked(true);
  tcp_address_ =
      MakeEdit(QStringLiteral("TncAddress"), QStringLiteral("TNC address"), initial.tcp_address);
  serial_device_ =
      MakeEdit(QStringLiteral("TncDevice"), QStringLiteral("Serial device"), initial.serial_device);
  serial_speed_ = new QComboBox;
  serial_speed_->setObjectName(QStringLiteral("TncSpeed"));
  serial_speed_->setAccessibleName(QStringLiteral("Serial speed"));
  // Editable, so an unlisted speed can be typed. Text that is not a number reads as 0 in Request,
  // and accept refuses that when serial is chosen.
  serial_speed_->setEditable(true);
  for (int speed : {1200, 4800, 9600, 19200, 38400, 57600, 115200}) {
    serial_speed_->addItem(QString::number(speed));
  }
  // On an editable box a remembered speed missing from the list still shows as the edit text.
  serial_speed_->setCurrentText(QString::number(initial.serial_speed));
  folder_ = MakeEdit(QStringLiteral("TncFolder"), QStringLiteral("Folder for recorded logs"),
                     initial.record_folder);
  // Room for a path that can be read whole.
  folder_->setMinimumWidth(folder_->fontMetrics().averageCharWidth() * 48);
  auto* browse = new QPushButton(QStringLiteral("Browse…"));
  browse->setAccessibleName(QStringLiteral("Choose the folder for recorded logs"));
  connect(browse, &QPushButton::clicked, this, [this] {
    // An empty result means the user cancelled, and the folder shown stays as it was.
    const QString folder = QFileDialog::getExistingDirectory(this, QString(), folder_->text());
    if (!folder.isEmpty()) folder_->setText(folder);
  });

  auto* form = new QFormLayout(this);
  form->addRow(tcp_);
  form->addRow(QStringLiteral("Address:"), tcp_address_);
  form->addRow(serial_);
  form->addRow(QStringLiteral("Device:"), serial_device_);
  form->addRow(QStringLiteral("Speed (Bd):"), serial_speed_);
  auto* folder_row = new QHBoxLayout;
  folder_row->addWidget(folder_);
  folder_row->addWidget(browse);
  form->addRow(QStringLiteral("Record logs in:"), folder_row);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Listen"));
  connect(buttons, &QDialogButtonBox::accepted, this, &TncDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &TncDialog::reject);
  form->addRow(buttons);

  // Only tcp_ is watched, because the two radio buttons share a parent and are exclusive, so
  // toggling one toggles the other.
  connect(tcp_, &QRadioButton::toggled, this, &TncDialog::UpdateEnabled);
  // Called once so the enabled fields match the initial choice before any toggle.
  UpdateEnabled();
}

ListenRequest TncDialog::Request() const {
  // Address and device are trimmed, but the folder is taken as typed. A speed that does not parse
  // becomes 0.
  return ListenRequest{
      .serial = serial_->isChecked(),
      .tcp_address = tcp_address_->text().trimmed(),
      .serial_device = serial_device_->text().trimmed(),
      .serial_speed = serial_speed_->currentText().toInt(),
      .record_folder = folder_->text(),
  };
}

void TncDialog::UpdateEnabled() {
  tcp_address_->setEnabled(tcp_->isChecked());
  serial_device_->setEnabled(serial_->isChecked());
  serial_speed_->setEnabled(serial_->isChecked());
}

void TncDialog::accept() {
  const ListenRequest request = Request();
  QString problem;
  // Only the first problem found is shown. TCP is checked for its address, serial for a device and
  // a positive speed, and then either one for the folder. For example, serial with speed "abc"
  // reads as 0 and gives the device-and-speed message.
  if (!request.serial && !ParseTcpAddress(request.tcp_address.toStdString())) {
    problem = QStringLiteral("The address must be HOST:PORT, such as 127.0.0.1:8001.");
  } else if (request.serial && (request.serial_device.isEmpty() || request.serial_speed <= 0)) {
    problem = QStringLiteral("Give the serial device and its speed.");
  } else if (!QDir(request.record_folder).exists()) {
    problem = QStringLiteral("The folder for recorded logs does not exist.");
  }
  // Returning without QDialog::accept keeps the dialog open with everything as typed.
  if (!problem.isEmpty()) {
    QMessageBox::warning(this, windowTitle(), problem);
    return;
  }
  QDialog::accept();
}

QString DefaultRecordFolder() {
  // The folder name is joined with a forward slash, which QDir accepts on every platform.
  return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) +
         QStringLiteral("/ZARVO");
}

QString RememberedRecordFolder() {
  // Falls back to DefaultRecordFolder while kRecordFolderKey has never been set.
  return UserSettings()
      .value(kRecordFolderKey, DefaultRecordFolder())
      .toString();
}

std::optional<ListenRequest> ChooseTncWithRememberedSettings(QWidget* parent) {
  QSettings settings = UserSettings();
  // A fresh account may have no Documents folder yet: the default is made.
  QDir().mkpath(DefaultRecordFolder());
  // On first use this is TCP to the local host on kDirewolfKissPort, or /dev/ttyUSB0 at 9600 for
  // serial, with the remembered folder.
  const ListenRequest last{
      .serial = settings.value(QStringLiteral("tnc/serial"), false).toBool(),
      .tcp_address = settings
                         .value(QStringLiteral("tnc/address"),
                                QStringLiteral("127.0.0.1:%1").arg(kDirewolfKissPort))
                         .toString(),
      .serial_device =
          settings.value(QStringLiteral("tnc/device"), QStringLiteral("/dev/ttyUSB0")).toString(),
      .serial_speed = settings.value(QStringLiteral("tnc/speed"), 9600).toInt(),
      .record_folder = RememberedRecordFolder(),
  };
  TncDialog dialog(last, parent);
  // Cancel returns before any setValue, so the remembered choice stays unchanged.
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  const ListenRequest chosen = dialog.Request();
  // Written through the same QSettings the defaults were read from. The folder goes under
  // kRecordFolderKey, which RememberedRecordFolder reads.
  settings.setValue(QStringLiteral("tnc/serial"), chosen.serial);
  settings.setValue(QStringLiteral("tnc/address"), chosen.tcp_address);
  settings.setValue(QStringLiteral("tnc/device"), chosen.serial_device);
  settings.setValue(QStringLiteral("tnc/speed"), chosen.serial_speed);
  settings.setValue(kRecordFolderKey, chosen.record_folder);
  return chosen;
}

}  // namespace zarvo
