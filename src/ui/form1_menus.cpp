// The main window's menus and the commands they run.
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QMenuBar>
#include <algorithm>

#include "commands/conf_ini_saving.h"
#include "commands/file_commands.h"
#include "commands/pass_command.h"
#include "commands/recent_loads.h"
#include "commands/station_sharing.h"
#include "commands/user_settings.h"
#include "decoder/output_names.h"
#include "ui/chart_export.h"
#include "ui/form1.h"
#include "ui/history_window.h"
#include "ui/info_window.h"
#include "ui/manual_window.h"
#include "ui/orbit_watch.h"
#include "ui/tnc_dialog.h"
#include "ui/trend_chart.h"
#include "ui/window_limits.h"

namespace zarvo {
namespace {

const QString kKeepInArchiveKey = QStringLiteral("archive/keep");

// Turns a path or message held in the local 8-bit file name encoding back into a QString, as is
// done for conf_ini_path_, the station settings path and error messages.
QString FromLocal(const std::string& text) { return QFile::decodeName(text.c_str()); }

}  // namespace

// The order of these steps matters: recent_menu_ must exist before BuildRecentMenu fills it, and
// BuildLiveMenuItems creates live_, which BuildAlerts hands its alerts to.
void Form1::BuildMenus() {
  QMenu* file_menu = menuBar()->addMenu(QStringLiteral("&File"));
  file_menu->setObjectName(QStringLiteral("MnuFile"));
  QAction* open = file_menu->addAction(QStringLiteral("Open Kissfile"));
  open->setObjectName(QStringLiteral("MenuFileOpen"));
  open->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
  // Opening goes through RunOpen, so listening stops first and a load whose logs all exist is
  // added to the recent loads.
  connect(open, &QAction::triggered, this,
          [this] { RunOpen([this] { MenuFileOpen(*this, loader_, files_, seams_, &archive_); }); });
  recent_menu_ = file_menu->addMenu(QStringLiteral("Open Recent"));
  recent_menu_->setObjectName(QStringLiteral("MenuFileOpenRecent"));
  // Clears and refills recent_menu_, so it must come after the menu is added.
  BuildRecentMenu();
  QAction* import = file_menu->addAction(QStringLiteral("Import another station's log…"));
  import->setObjectName(QStringLiteral("MenuFileImportStationLog"));
  // Not among the recent loads, which are opened again as this station's.
  connect(import, &QAction::triggered, this, [this] {
    // Listening is stopped here directly instead of going through RunOpen, so the imported paths
    // are not remembered as a recent load of this station.
    live_->MenuFileStopListening();
    MenuFileImportStationLog(*this, loader_, files_, seams_, &archive_);
  });
  QAction* elements = file_menu->addAction(QStringLiteral("Orbital elements…"));
  elements->setObjectName(QStringLiteral("MenuFileOrbitElements"));
  connect(elements, &QAction::triggered, orbit_, &OrbitWatch::ShowElementsWindow);
  QAction* reload_limits = file_menu->addAction(QStringLiteral("Reload limits"));
  reload_limits->setObjectName(QStringLiteral("MenuFileReloadLimits"));
  connect(reload_limits, &QAction::triggered, limits_, &WindowLimits::Reload);
  BuildLiveMenuItems(file_menu);
  QAction* exit = file_menu->addAction(QStringLiteral("Exit"));
  exit->setObjectName(QStringLiteral("MenuFileExit"));
  exit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
  // Queued, so quit runs from the event loop after the menu's trigger handling has returned.
  connect(exit, &QAction::triggered, qApp, &QCoreApplication::quit, Qt::QueuedConnection);

  QMenu* tlm_menu = menuBar()->addMenu(QStringLiteral("&TLM File"));
  tlm_menu->setObjectName(QStringLiteral("MnuSettings"));
  QAction* csv = tlm_menu->addAction(QStringLiteral("Write CSV File"));
  csv->setObjectName(QStringLiteral("WriteCSVFile"));
  QAction* tlm = tlm_menu->addAction(QStringLiteral("Write TLM File"));
  tlm->setObjectName(QStringLiteral("WriteTLMFile"));
  connect(csv, &QAction::triggered, this, [this] {
    // The CSV uses the locale's decimal point; with a German locale, for example, values are
    // written with ",".
    ShowStatus(WriteCSVFile(files_, table_, QLocale().decimalPoint().toStdString()));
  });
  connect(tlm, &QAction::triggered, this,
          [this] { ShowStatus(WriteTLMFile(files_, table_, ShownTexts())); });

  QMenu* edit_menu = menuBar()->addMenu(QStringLiteral("&Edit"));
  edit_menu->setObjectName(QStringLiteral("MnuEdit"));
  QAction* preferences = edit_menu->addAction(QStringLiteral("Preferences…"));
  preferences->setObjectName(QStringLiteral("MenuEditPreferences"));
  connect(preferences, &QAction::triggered, this, &Form1::ShowPreferences);

  QMenu* view_menu = menuBar()->addMenu(QStringLiteral("&View"));
  QAction* history = view_menu->addAction(QStringLiteral("History…"));
  history->setObjectName(QStringLiteral("MenuViewHistory"));
  connect(history, &QAction::triggered, this, &Form1::ShowHistory);
  BuildAlerts(view_menu);

  // Limits and Info are actions placed directly on the menu bar, not menus.
  QAction* limits = menuBar()->addAction(QStringLiteral("Limits…"));
  limits->setObjectName(QStringLiteral("MnuLimits"));
  connect(limits, &QAction::triggered, this, &Form1::ShowLimits);

  QAction* info = menuBar()->addAction(QStringLiteral("&Info"));
  info->setObjectName(QStringLiteral("MnuInfo"));
  info->setShortcut(QKeySequence(Qt::Key_F1));
  connect(info, &QAction::triggered, this, &Form1::ShowInfo);

  QAction* manual =
      menuBar()->addMenu(QStringLiteral("&Help"))->addAction(QStringLiteral("&Manual"));
  manual->setObjectName(QStringLiteral("MenuHelpManual"));
  connect(manual, &QAction::triggered, this, [this] { ShowManualWindow(manual_, this); });
}

void Form1::BuildLiveMenuItems(QMenu* file_menu) {
  live_ = new LiveCommand(*this, loader_, files_, seams_, station_host_, this);
  QAction* listen = file_menu->addAction(QStringLiteral("Listen to TNC…"));
  listen->setObjectName(QStringLiteral("MenuFileListen"));
  connect(listen, &QAction::triggered, live_, &LiveCommand::MenuFileListen);
  QAction* follow = file_menu->addAction(QStringLiteral("Follow Kissfile…"));
  follow->setObjectName(QStringLiteral("MenuFileFollow"));
  connect(follow, &QAction::triggered, live_, &LiveCommand::MenuFileFollow);
  QAction* stop = file_menu->addAction(QStringLiteral("Stop listening"));
  stop->setObjectName(QStringLiteral("MenuFileStopListening"));
  // Disabled until live_ reports through ActiveChanged that a reception is running.
  stop->setEnabled(false);
  connect(stop, &QAction::triggered, live_, &LiveCommand::MenuFileStopListening);
  connect(live_, &LiveCommand::ActiveChanged, stop, &QAction::setEnabled);
  QAction* stale = file_menu->addAction(QStringLiteral("Stale after…"));
  stale->setObjectName(QStringLiteral("MenuFileStaleAfter"));
  connect(stale, &QAction::triggered, this, &Form1::AskStaleAfter);

  QAction* keep = file_menu->addAction(QStringLiteral("Keep frames in the archive"));
  keep->setObjectName(QStringLiteral("MenuFileKeepInArchive"));
  keep->setCheckable(true);
  // The initial state comes from the user's settings and is passed straight to archive_. The
  // toggled handler is connected only afterwards, so setChecked here does not reach it.
  keep->setChecked(UserSettings().value(kKeepInArchiveKey, true).toBool());
  archive_.SetKeeping(keep->isChecked());
  // Each later toggle is stored in the settings and passed on through sharing_.
  connect(keep, &QAction::toggled, this, [this](bool keeping) {
    UserSettings().setValue(kKeepInArchiveKey, keeping);
    sharing_->SetKeeping(keeping);
  });
  QAction* backlog = file_menu->addAction(QStringLiteral("Share the archive's backlog…"));
  backlog->setObjectName(QStringLiteral("MenuFileShareBacklog"));
  connect(backlog, &QAction::triggered, this, [this] { sharing_->ShareBacklog(); });
}

// Stops listening, runs the load, remembers its folder, then records it as a recent load, in that
// order.
void Form1::RunOpen(const std::function<void()>& load) {
  live_->MenuFileStopListening();  // a new load ends the growing one
  load();
  // remember_load_folder is an optional seam; it is skipped when unset or when the load left no
  // current file.
  if (seams_.remember_load_folder && !files_.CurrentFile.isEmpty()) {
    seams_.remember_load_folder(files_.CurrentFile);
  }
  // A load that found a log missing is no load to offer again.
  if (!files_.paths.isEmpty() &&
      std::ranges::all_of(files_.paths, [](const QString& path) { return QFile::exists(path); })) {
    RememberRecentLoad(files_.paths);
    BuildRecentMenu();
  }
}

void Form1::BuildRecentMenu() {
  recent_menu_->clear();
  const QList<QStringList> loads = RecentLoads();
  // Entries are numbered from 1: the third load gets the text "&3 …" and the object name
  // MenuFileRecent3.
  for (int i = 0; i < loads.size(); ++i) {
    const QStringList& load = loads[i];
    QAction* item =
        recent_menu_->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(RecentLoadText(load)));
    item->setObjectName(QStringLiteral("MenuFileRecent%1").arg(i + 1));
    item->setToolTip(load.join(QLatin1Char('\n')));
    // Once the menu is done with the item: the load rebuilds the menu.
    connect(
        item, &QAction::triggered, this, [this, load] { OpenLogFiles(load); },
        Qt::QueuedConnection);
  }
  recent_menu_->setToolTipsVisible(true);
  // With no recent loads the submenu is disabled instead of showing empty.
  recent_menu_->setEnabled(!loads.isEmpty());
}

void Form1::OpenLogFiles(const QStringList& paths) {
  // paths is captured by reference; it is used only while RunOpen runs the lambda, before this
  // method returns.
  RunOpen(
      [this, &paths] { zarvo::OpenLogFiles(*this, loader_, files_, seams_, paths, &archive_); });
}

void Form1::ShowInfo() { ShowInfoWindow(info_, this); }

// Passes frame 0 when the table is empty, otherwise the frame the selector shows.
void Form1::ShowLimits() { limits_->ShowList(table_.FrameCount() == 0 ? 0 : HScroll1->value()); }

void Form1::ShowHistory() {
  // The window is made once and kept. Later calls only refresh it, and its limits are the ones
  // taken when it was made.
  if (history_) {
    history_->Refresh();
  } else {
    history_ = new HistoryWindow(seams_, limits_->Limits(), this);
    connect(history_, &HistoryWindow::PassChosen, this,
            [this](const QString& log_path, const QByteArray& kiss_bytes) {
              // An archived pass does not go through RunOpen, so it is neither remembered nor
              // offered in Open Recent.
              live_->MenuFileStopListening();  // a new load ends the growing one
              LoadArchivedPass(*this, loader_, files_, log_path,
                               std::string_view(kiss_bytes.constData(), kiss_bytes.size()));
            });
  }
  history_->show();
  history_->raise();
  history_->activateWindow();
}

void Form1::SaveChartAs() {
  // Suggests chart.png in the home folder when nothing is loaded. Otherwise ChartImageName derives
  // the name from the current file, passing through the local file name encoding and back.
  const QString suggested =
      files_.CurrentFile.isEmpty()
          ? QDir::home().filePath(QStringLiteral("chart.png"))
          : QFile::decodeName(
                ChartImageName(QFile::encodeName(files_.CurrentFile).toStdString()).c_str());
  // A cancelled choice gives no path: nothing is saved and no status is shown.
  if (const std::optional<QString> path = seams_.choose_chart_file(suggested)) {
    ShowStatus(SaveChart(*MSChart1, *path));
  }
}

void Form1::ShowPreferences() {
  // This snapshot of the current values is what SavePreferences compares against to decide what to
  // write.
  const Preferences shown{
      .conf = conf_, .record_folder = RememberedRecordFolder(), .station = sharing_->Settings()};
  QString saved_in = FromLocal(conf_ini_path_);
  if (!sharing_->SettingsPath().empty()) {
    saved_in += QStringLiteral(" and ") + FromLocal(sharing_->SettingsPath());
  }
  auto* dialog = new PreferencesDialog(
      shown, seams_.default_image_folder(program_folder_), saved_in, seams_.make_http_client, this,
      [this](const StationSettings& settings) { alerts_->SendTest(settings); });
  // open() returns at once, and the dialog deletes itself when closed.
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  connect(dialog, &QDialog::accepted, this,
          [this, dialog, shown] { SavePreferences(dialog->Chosen(), shown); });
  dialog->open();
}

// Applies the choice at once, and keeps it for the next run: conf.ini
// rewritten with its other lines kept, station.ini written when its page
// changed, the folder for recorded logs in the user's settings.
void Form1::SavePreferences(const Preferences& chosen, const Preferences& shown) {
  // An emptied folder removes the key; an unchanged non-empty folder is not written again.
  if (chosen.record_folder.isEmpty()) {
    UserSettings().remove(kRecordFolderKey);  // the default again
  } else if (chosen.record_folder != shown.record_folder) {
    UserSettings().setValue(kRecordFolderKey, chosen.record_folder);
  }
  conf_ = chosen.conf;
  ApplySettings(conf_);
  std::optional<FileError> error = SaveConfIni(conf_ini_path_, conf_);
  QString saved_in = QStringLiteral("Preferences saved in ") + FromLocal(conf_ini_path_);
  // station.ini is written only when the station page changed.
  if (chosen.station != shown.station) {
    const std::optional<FileError> station_error = sharing_->Save(chosen.station);
    // A conf.ini error wins: if both writes fail, only the conf.ini message is shown.
    if (!error) error = station_error;
    if (!sharing_->SettingsPath().empty()) {
      saved_in += QStringLiteral(" and ") + FromLocal(sharing_->SettingsPath());
    }
  }
  ShowStatus(error ? FromLocal(error->Message()) +
                         QStringLiteral("; the preferences hold until the program ends")
                   : saved_in);
}

}  // namespace zarvo
