#include "commands/command_seams.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QProcess>

#include "commands/last_load_folder.h"
#include "commands/tnc_dialog.h"

namespace zarvo {
namespace {

std::optional<QStringList> ChooseLogFiles(QWidget* parent) {
  QFileDialog dialog(parent);
  dialog.setFileMode(QFileDialog::ExistingFiles);
  if (const QString folder = LastLoadFolder(); !folder.isEmpty()) dialog.setDirectory(folder);
  dialog.setNameFilters({QStringLiteral("Log Files (*.kss)"), QStringLiteral("Text Files (*.txt)"),
                         QStringLiteral("All Files (*)")});
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.selectedFiles();
}

std::optional<QString> ChooseFollowedLog(QWidget* parent) {
  const QString path = QFileDialog::getOpenFileName(
      parent, QStringLiteral("Follow Kissfile"), QString(),
      QStringLiteral("Log Files (*.kss);;Text Files (*.txt);;All Files (*)"));
  if (path.isEmpty()) return std::nullopt;
  return path;
}

void ShowMessage(QWidget* parent, const MessageRequest& message) {
  QMessageBox box(message.icon,
                  message.title.isEmpty() ? QCoreApplication::applicationName() : message.title,
                  message.text, QMessageBox::Ok, parent);
  box.exec();
}

}  // namespace

CommandSeams DesktopSeams() {
  return CommandSeams{
      .choose_log_files = ChooseLogFiles,
      .show_message = ShowMessage,
      .process_pending_events = [] { QCoreApplication::processEvents(); },
      .start_detached =
          [](const QString& program, const QStringList& arguments) {
            return QProcess::startDetached(program, arguments);
          },
      .choose_tnc = ChooseTncWithRememberedSettings,
      .choose_followed_log = ChooseFollowedLog,
      .remember_load_folder = RememberLoadFolder,
  };
}

}  // namespace zarvo
