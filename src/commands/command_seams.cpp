/*
 * Builds the desktop's answers to what the commands ask: Qt file dialogs for logs to load, a log
 * to follow and a chart to save, a modal message box, a pass of pending events and detached
 * process starts. Both log dialogs open in the folder LastLoadFolder returns, when it is not
 * empty, and offer the same filters. DesktopSeams fills the struct with these functions and with
 * ChooseTncWithRememberedSettings and RememberLoadFolder; every member it does not name keeps its
 * declared default.
 */
#include "commands/command_seams.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QProcess>

#include "commands/last_load_folder.h"
#include "commands/tnc_dialog.h"

namespace zarvo {
namespace {

// Shared by both log dialogs, so the two offer the same choices in the same order.
const QStringList kLogFileFilters{QStringLiteral("Log Files (*.kss)"),
                                  QStringLiteral("Text Files (*.txt)"),
                                  QStringLiteral("All Files (*)")};

// One or more existing files; a cancel gives nullopt, while an accepted dialog's selection is
// handed back as it is.
std::optional<QStringList> ChooseLogFiles(QWidget* parent) {
  QFileDialog dialog(parent);
  dialog.setFileMode(QFileDialog::ExistingFiles);
  if (const QString folder = LastLoadFolder(); !folder.isEmpty()) dialog.setDirectory(folder);
  dialog.setNameFilters(kLogFileFilters);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.selectedFiles();
}

// As ChooseLogFiles but for a single file; an accepted dialog with nothing selected also gives
// nullopt, so front() never runs on an empty list.
std::optional<QString> ChooseFollowedLog(QWidget* parent) {
  QFileDialog dialog(parent, QStringLiteral("Follow Kissfile"));
  dialog.setFileMode(QFileDialog::ExistingFile);
  if (const QString folder = LastLoadFolder(); !folder.isEmpty()) dialog.setDirectory(folder);
  dialog.setNameFilters(kLogFileFilters);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return dialog.selectedFiles().front();
}

// The types the chart can be saved as, by name suffix.
const QStringList kChartFileFilters{QStringLiteral("PNG image (*.png)"),
                                    QStringLiteral("SVG drawing (*.svg)"),
                                    QStringLiteral("PDF document (*.pdf)")};

std::optional<QString> ChooseChartFile(QWidget* parent, const QString& suggested_path) {
  QFileDialog dialog(parent, QStringLiteral("Save chart as"));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setNameFilters(kChartFileFilters);
  // The suggested path fills the name box, and the user may change it before saving.
  dialog.selectFile(suggested_path);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  QString path = dialog.selectedFiles().front();
  // A name typed without a known suffix takes the chosen type's.
  const QString suffix = QFileInfo(path).suffix().toLower();
  if (suffix != QLatin1String("png") && suffix != QLatin1String("svg") &&
      suffix != QLatin1String("pdf")) {
    const QString filter = dialog.selectedNameFilter();
    // The suffix is cut out of the chosen filter: for "SVG drawing (*.svg)", indexOf finds the
    // '*', one past it starts ".svg)", and four characters give ".svg", so "plot" becomes
    // "plot.svg". The comparison above is lowercased, so "plot.PNG" stays as typed, while
    // "plot.jpg" with PNG chosen becomes "plot.jpg.png".
    path += filter.mid(filter.indexOf(QLatin1String("*.")) + 1, 4);
  }
  return path;
}

// Blocks until OK is pressed; an empty title falls back to the application's name.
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
            // The start's outcome is handed back unchanged: false when the program could not be
            // started.
            return QProcess::startDetached(program, arguments);
          },
      .choose_tnc = ChooseTncWithRememberedSettings,
      .choose_followed_log = ChooseFollowedLog,
      .remember_load_folder = RememberLoadFolder,
      .choose_chart_file = ChooseChartFile,
  };
}

}  // namespace zarvo
