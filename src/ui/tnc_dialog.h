#pragma once

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QRadioButton>
#include <optional>

#include "commands/command_seams.h"

namespace zarvo {

// "Listen to TNC": KISS over TCP as HOST:PORT or a serial device with its
// speed, and the folder the recorded logs go to.
class TncDialog : public QDialog {
  Q_OBJECT

 public:
  TncDialog(const ListenRequest& initial, QWidget* parent = nullptr);

  ListenRequest Request() const;

 private:
  void UpdateEnabled();
  void accept() override;

  QRadioButton* tcp_ = nullptr;
  QRadioButton* serial_ = nullptr;
  QLineEdit* tcp_address_ = nullptr;
  QLineEdit* serial_device_ = nullptr;
  QComboBox* serial_speed_ = nullptr;
  QLineEdit* folder_ = nullptr;
};

// Where recorded logs go unless the user chose another folder: ZARVO in the
// user's Documents folder.
QString DefaultRecordFolder();

// The folder for recorded logs the user chose last, in the user's settings;
// DefaultRecordFolder() before any choice.
inline const QString kRecordFolderKey = QStringLiteral("tnc/record_folder");
QString RememberedRecordFolder();

// Shows the dialog with the choice of the last run (QSettings) and keeps the
// new one; nullopt when the user cancels. The default folder is made when it
// is not there.
std::optional<ListenRequest> ChooseTncWithRememberedSettings(QWidget* parent);

}  // namespace zarvo
