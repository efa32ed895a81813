/*
 * Builds the CommandSeams that the commands call for anything needing the user or the system:
 * modal file and input dialogs and message boxes over the active window, file places, process
 * launch, an HTTP client and desktop notifications. Each chooser or question returns std::nullopt
 * when the user cancels, so callers can tell a cancel from an answer. The notification service is
 * created once here and shared by the notify_desktop lambda.
 */
#include "ui/desktop_seams.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QStandardPaths>

#include "archive/archive_path.h"
#include "commands/last_load_folder.h"
#include "config/program_places.h"
#include "limits/limits_file.h"
#include "share/http_client.h"
#include "share/station_settings.h"
#include "ui/desktop_notifications.h"
#include "ui/tnc_dialog.h"

namespace zarvo {
namespace {

const QStringList kLogFileFilters{QStringLiteral("Log Files (*.kss)"),
                                  QStringLiteral("Text Files (*.txt)"),
                                  QStringLiteral("All Files (*)")};

std::optional<QStringList> ChooseLogFiles() {
  QFileDialog dialog(QApplication::activeWindow());
  dialog.setFileMode(QFileDialog::ExistingFiles);
  // The last load folder is used only when one was remembered; otherwise the dialog keeps its own
  // starting folder.
  if (const QString folder = LastLoadFolder(); !folder.isEmpty()) dialog.setDirectory(folder);
  dialog.setNameFilters(kLogFileFilters);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.selectedFiles();
}

std::optional<QString> ChooseFollowedLog() {
  QFileDialog dialog(QApplication::activeWindow(), QStringLiteral("Follow Kissfile"));
  dialog.setFileMode(QFileDialog::ExistingFile);
  if (const QString folder = LastLoadFolder(); !folder.isEmpty()) dialog.setDirectory(folder);
  dialog.setNameFilters(kLogFileFilters);
  // Cancel and an empty selection both give nullopt; only the first chosen file is used.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return dialog.selectedFiles().front();
}

// The types the chart can be saved as, by name suffix.
const QStringList kChartFileFilters{QStringLiteral("PNG image (*.png)"),
                                    QStringLiteral("SVG drawing (*.svg)"),
                                    QStringLiteral("PDF document (*.pdf)")};

std::optional<QString> ChooseChartFile(const QString& suggested_path) {
  QFileDialog dialog(QApplication::activeWindow(), QStringLiteral("Save chart as"));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setNameFilters(kChartFileFilters);
  // Preselects the suggested path so the user can accept it as it stands.
  dialog.selectFile(suggested_path);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  QString path = dialog.selectedFiles().front();
  // A name typed without a known suffix takes the chosen type's.
  const QString suffix = QFileInfo(path).suffix().toLower();
  if (suffix != QLatin1String("png") && suffix != QLatin1String("svg") &&
      suffix != QLatin1String("pdf")) {
    const QString filter = dialog.selectedNameFilter();
    // Example: the name "plot" with the PDF filter chosen. The filter "PDF document (*.pdf)"
    // yields the four characters from the dot, ".pdf", giving "plot.pdf". A name like "plot.PNG"
    // already passes the lower-cased check and is kept as typed.
    path += filter.mid(filter.indexOf(QLatin1String("*.")) + 1, 4);
  }
  return path;
}

std::optional<QString> ChooseCsvFile(const QString& suggested_path) {
  QFileDialog dialog(QApplication::activeWindow(), QStringLiteral("Export as CSV"));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setNameFilters({QStringLiteral("CSV file (*.csv)"), QStringLiteral("All Files (*)")});
  // The dialog adds ".csv" itself when a name is typed with no suffix.
  dialog.setDefaultSuffix(QStringLiteral("csv"));
  dialog.selectFile(suggested_path);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return dialog.selectedFiles().front();
}

std::optional<QString> ChooseElementsFile() {
  const QString path = QFileDialog::getOpenFileName(
      QApplication::activeWindow(), QStringLiteral("Add orbital elements"), QDir::homePath(),
      QStringLiteral("Two-line element sets (*.tle *.txt);;All Files (*)"));
  // The static dialog returns an empty path on cancel, which becomes nullopt here.
  if (path.isEmpty()) return std::nullopt;
  return path;
}

std::optional<int> AskStaleMinutes(int current) {
  bool ok = false;
  // The spin box runs from 0 to 24 hours, in minutes and steps of one, starting at the current
  // value; Cancel gives nullopt.
  const int minutes = QInputDialog::getInt(
      QApplication::activeWindow(), QStringLiteral("Stale after"),
      QStringLiteral("While listening, grey the values when no packet has come for this many "
                     "minutes\n(0: never; passes come some 95 minutes apart):"),
      current, 0, 24 * 60, 1, &ok);
  if (!ok) return std::nullopt;
  return minutes;
}

std::optional<QString> AskStationCallsign() {
  bool ok = false;
  const QString callsign = QInputDialog::getText(
      QApplication::activeWindow(), QStringLiteral("Import another station's log"),
      QStringLiteral("Callsign of the station that received the log:"), QLineEdit::Normal, {}, &ok);
  if (!ok) return std::nullopt;
  // Spaces around the callsign are dropped; an accepted empty entry comes back as an empty string,
  // not as nullopt.
  return callsign.trimmed();
}

QMessageBox::Icon BoxIcon(MessageIcon icon) {
  switch (icon) {
    case MessageIcon::kInformation:
      return QMessageBox::Information;
    case MessageIcon::kWarning:
      return QMessageBox::Warning;
    // kNone, and any value outside the listed ones, falls through to no icon.
    case MessageIcon::kNone:
      break;
  }
  return QMessageBox::NoIcon;
}

void ShowMessage(const MessageRequest& message) {
  // An empty title falls back to the application's name.
  QMessageBox box(BoxIcon(message.icon),
                  message.title.isEmpty() ? QCoreApplication::applicationName() : message.title,
                  message.text, QMessageBox::Ok, QApplication::activeWindow());
  box.exec();
}

bool AskYesNo(const MessageRequest& question) {
  QMessageBox box(BoxIcon(question.icon),
                  question.title.isEmpty() ? QCoreApplication::applicationName() : question.title,
                  question.text, QMessageBox::Yes | QMessageBox::No, QApplication::activeWindow());
  // No is the default button, so pressing Enter alone never answers yes.
  box.setDefaultButton(QMessageBox::No);
  return box.exec() == QMessageBox::Yes;
}

// Installed, the program's folder is no place for the user's pictures
// (/usr/bin is not even writable); from the build tree or a folder of its
// own, it stays where it was.
QString DefaultImageFolder(const QString& program_folder) {
  // The folder is passed to RunsInstalled as a byte string in the local file-name encoding.
  if (!RunsInstalled(QFile::encodeName(program_folder).toStdString())) return program_folder;
  return QStandardPaths::writableLocation(QStandardPaths::PicturesLocation) +
         QStringLiteral("/ZARVO");
}

}  // namespace

CommandSeams DesktopSeams() {
  // The notifier has no parent; the shared_ptr captured by notify_desktop keeps it alive for as
  // long as any copy of the returned seams exists.
  auto notifications = std::make_shared<DesktopNotifications>(QDBusConnection::sessionBus());
  return CommandSeams{
      .choose_log_files = ChooseLogFiles,
      .show_message = ShowMessage,
      .ask_yes_no = AskYesNo,
      .process_pending_events = [] { QCoreApplication::processEvents(); },
      .start_detached =
          [](const QString& program, const QStringList& arguments) {
            // Returns whether the program could be started; once started, it runs independently of
            // this one.
            return QProcess::startDetached(program, arguments);
          },
      .choose_tnc = [] { return ChooseTncWithRememberedSettings(QApplication::activeWindow()); },
      .choose_followed_log = ChooseFollowedLog,
      .remember_load_folder = RememberLoadFolder,
      .choose_chart_file = ChooseChartFile,
      .limits_path = [] { return DefaultLimitsPath(); },
      .ask_stale_minutes = AskStaleMinutes,
      .archive_path = [] { return DefaultArchivePath(); },
      .user_conf_ini_path = [] { return UserConfIniPath(); },
      .default_image_folder = DefaultImageFolder,
      .choose_csv_file = ChooseCsvFile,
      .station_settings_path = [] { return DefaultStationSettingsPath(); },
      .make_http_client = MakeCurlHttpClient,
      .choose_elements_file = ChooseElementsFile,
      .ask_station_callsign = AskStationCallsign,
      .notify_desktop =
          [notifications](const DesktopNotice& notice, std::function<void()> clicked) {
            // The callback is moved on to Notify, which keeps it only if the service answers with
            // an id.
            notifications->Notify(notice, std::move(clicked));
          },
  };
}

}  // namespace zarvo
