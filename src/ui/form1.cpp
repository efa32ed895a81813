#include "ui/form1.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLayout>
#include <QLocale>
#include <QMenuBar>
#include <QMimeData>
#include <QSettings>
#include <QStatusBar>
#include <QTimer>
#include <algorithm>
#include <utility>

#include "commands/file_commands.h"
#include "commands/pass_command.h"
#include "commands/recent_loads.h"
#include "commands/share_backlog.h"
#include "commands/user_settings.h"
#include "config/conf_ini.h"
#include "config/program_places.h"
#include "decoder/chart_overlay.h"
#include "decoder/chart_rows.h"
#include "decoder/display_format.h"
#include "decoder/output_file.h"
#include "decoder/output_names.h"
#include "decoder/small_file.h"
#include "limits/chart_limits.h"
#include "limits/limit_summary.h"
#include "limits/limit_texts.h"
#include "limits/limits_file.h"
#include "share/destination.h"
#include "share/station_settings.h"
#include "station/station_queue.h"
#include "ui/caption_frame.h"
#include "ui/channel_grid.h"
#include "ui/chart_export.h"
#include "ui/history_window.h"
#include "ui/info_window.h"
#include "ui/limits_window.h"
#include "ui/load_progress_bar.h"
#include "ui/manual_window.h"
#include "ui/orbit_watch.h"
#include "ui/share_indicator.h"
#include "ui/tnc_dialog.h"
#include "ui/trend_chart.h"
#include "ui/twips.h"
#include "ui/window_placement.h"
#include "ui/window_style.h"

namespace zarvo {
namespace {

constexpr TwipsRect kClientArea{0, 0, 10275, 8250};
constexpr TwipsRect kFrame2{120, 120, 10095, 3375};
constexpr TwipsRect kFrame1{120, 3600, 10095, 4095};
constexpr TwipsRect kMSChart1{120, 240, 9855, 3735};
constexpr TwipsRect kCheck1{9600, 3720, 375, 255};
constexpr TwipsRect kCommand1{120, 7800, 495, 315};
constexpr TwipsRect kText4{720, 7800, 6855, 285};
// Wider than the line it stands for, so that "#1205 / 1205" (a long live
// pass) is read whole.
constexpr TwipsRect kText2{7600, 7800, 1175, 285};
constexpr TwipsRect kHScroll1{8880, 7800, 1335, 375};

// PgUp and PgDn step this many frames; a click beside the thumb steps one.
constexpr int kFramesPerPageKey = 10;

// Long enough to read a full path in the status line.
constexpr int kPassingNoteMs = 6000;

const QString kTitle = QStringLiteral("ZARVO FM Telemetry Decoder (TESSOR)   ");
// Before the title while a channel has turned yellow or red unseen.
const QString kUnseenLimitMark = QStringLiteral("\u26A0 ");
const QString kStaleAfterKey = QStringLiteral("live/stale_after_minutes");
const QString kKeepInArchiveKey = QStringLiteral("archive/keep");

QString FromLocal(const std::string& text) { return QFile::decodeName(text.c_str()); }

QString FromBytes(std::string_view text) {
  return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

QLineEdit* MakeBorderlessText(QWidget* parent, const QString& name, const TwipsRect& rect) {
  auto* text = new QLineEdit(parent);
  text->setObjectName(name);
  text->setReadOnly(true);
  text->setFrame(false);
  text->setFocusPolicy(Qt::NoFocus);
  text->setGeometry(rect.ToPixels());
  SetBackground(*text, kWindowBackground);
  return text;
}

// `text`, or as much of it as fits `width` ending with a whole word and "…".
// A text whose first word alone is too wide stays whole: the line shows its
// start.
QString CutAfterWholeWord(const QString& text, const QFontMetrics& metrics, int width) {
  // A line edit keeps a few pixels of margin inside its rectangle.
  constexpr int kMarginPixels = 4;
  const int room = width - kMarginPixels;
  if (metrics.horizontalAdvance(text) <= room) return text;
  const QString kEllipsis = QStringLiteral("\u2026");
  for (qsizetype blank = text.lastIndexOf(QLatin1Char(' ')); blank > 0;
       blank = text.lastIndexOf(QLatin1Char(' '), blank - 1)) {
    const QString start = text.left(blank);
    if (metrics.horizontalAdvance(start + kEllipsis) <= room) return start + kEllipsis;
  }
  return text;
}

QStringList LocalFiles(const QMimeData& mime) {
  QStringList files;
  for (const QUrl& url : mime.urls()) {
    if (url.isLocalFile()) files << url.toLocalFile();
  }
  return files;
}

}  // namespace

Form1::Form1(CommandSeams seams, QString program_folder, QWidget* parent)
    : QMainWindow(parent), seams_(std::move(seams)), program_folder_(std::move(program_folder)) {
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(kTitle);
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
  setFont(WindowFont(QStringLiteral("MS Sans Serif"), 8.25));

  client_ = new QWidget(this);
  client_->setObjectName(QStringLiteral("ClientArea"));
  client_->setFixedSize(kClientArea.ToPixels().size());
  SetBackground(*client_, kWindowBackground);
  setCentralWidget(client_);

  Frame2 = new ChannelGrid(client_);
  Frame2->setObjectName(QStringLiteral("Frame2"));
  Frame2->setGeometry(kFrame2.ToPixels());
  connect(Frame2, &ChannelGrid::ChannelClicked, this, [this](int channel, bool add_to_chart) {
    MarkLimitsSeen(channel);
    if (add_to_chart) {
      OverlayChannel(channel);
    } else {
      SelectChannel(channel);
    }
  });
  BuildChartBox(client_);
  BuildBottomRow(client_);
  passing_note_timer_ = new QTimer(this);
  passing_note_timer_->setSingleShot(true);
  passing_note_timer_->setInterval(kPassingNoteMs);
  connect(passing_note_timer_, &QTimer::timeout, this, [this] {
    // Nothing newer came: the note stays as the line's text.
    if (status_text_.isEmpty()) status_text_ = passing_note_;
    passing_note_.clear();
    ShowTitleAndStatus();
  });
  BuildStatusArea();
  BuildMenus();
  // The frame keys step the selector wherever the focus is in the grid, and on it.
  Frame2->installEventFilter(this);
  for (QWidget* control : Frame2->findChildren<QWidget*>()) control->installEventFilter(this);
  HScroll1->installEventFilter(this);
  layout()->setSizeConstraint(QLayout::SetFixedSize);

  Form_Load();

  setAcceptDrops(true);
  adjustSize();  // the window's size is known only once the layout has run
  CentreOnScreen(*this);
}

Form1::~Form1() {
  delete live_;  // it feeds the loader and the table, which go before the children
  if (info_) info_->close();
  if (manual_) manual_->close();
}

void Form1::BuildChartBox(QWidget* client) {
  Frame1 = new CaptionFrame(QString(), client);
  Frame1->setObjectName(QStringLiteral("Frame1"));
  Frame1->setFont(WindowFont(QStringLiteral("MS Sans Serif"), 9.75, true));
  Frame1->setGeometry(kFrame1.ToPixels());

  MSChart1 = new TrendChart(Frame1);
  MSChart1->setObjectName(QStringLiteral("MSChart1"));
  MSChart1->setGeometry(kMSChart1.ToPixels());
  // A click on the chart moves the selector as the user would, and the grid follows.
  connect(MSChart1, &TrendChart::FrameClicked, this, [this](int frame_number) {
    if (!HScroll1->isEnabled()) return;
    frame_before_click_ = HScroll1->value();
    HScroll1->setValue(frame_number);
  });
  connect(MSChart1, &TrendChart::FrameClickTakenBack, this, [this] {
    if (HScroll1->isEnabled()) HScroll1->setValue(frame_before_click_);
  });
  connect(MSChart1->SaveAction(), &QAction::triggered, this, &Form1::SaveChartAs);

  Check1 = new QCheckBox(QStringLiteral("B"), Frame1);
  Check1->setObjectName(QStringLiteral("Check1"));
  Check1->setAccessibleName(QStringLiteral("Bar chart"));
  Check1->setFont(font());
  Check1->setGeometry(kCheck1.ToPixels());
  // 25 pixels hold the box and its letter only with a tight gap between them.
  Check1->setStyleSheet(QStringLiteral("QCheckBox { spacing: 1px; }"));
  Check1->setChecked(true);
  Check1->raise();  // it lies over the chart's lower-right corner
  connect(Check1, &QCheckBox::clicked, this, [this] { DrawChart(selected_channel_); });
}

void Form1::BuildBottomRow(QWidget* client) {
  Command1 = new QPushButton(QStringLiteral("S"), client);
  Command1->setObjectName(QStringLiteral("Command1"));
  Command1->setAccessibleName(QStringLiteral("Snapshot"));
  Command1->setGeometry(kCommand1.ToPixels());
  connect(Command1, &QPushButton::clicked, this, [this] {
    TakeSnapshot(*this, snapshot_, files_, seams_);
    HoldStatusForAWhile();
  });

  Text4 = MakeBorderlessText(client, QStringLiteral("Text4"), kText4);
  Text4->setAccessibleName(QStringLiteral("Status line"));
  SetTextColor(*Text4, kGreyText);

  Text2 = MakeBorderlessText(client, QStringLiteral("Text2"), kText2);
  Text2->setAccessibleName(QStringLiteral("Frame counter"));
  Text2->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

  HScroll1 = new QScrollBar(Qt::Horizontal, client);
  HScroll1->setObjectName(QStringLiteral("HScroll1"));
  HScroll1->setAccessibleName(QStringLiteral("Frame selector"));
  HScroll1->setGeometry(kHScroll1.ToPixels());
  HScroll1->setRange(1, 1);
  HScroll1->setValue(1);
  HScroll1->setSingleStep(1);
  HScroll1->setPageStep(1);
  // Act on completed moves only: arrow clicks, page clicks, thumb release.
  HScroll1->setTracking(false);
  // With no frames there is nothing to select; enabled once a load has frames.
  HScroll1->setEnabled(false);
  HScroll1->setFocusPolicy(Qt::StrongFocus);  // Tab reaches it
  connect(HScroll1, &QScrollBar::valueChanged, this, &Form1::HScroll1_Change);
}

void Form1::BuildMenus() {
  QMenu* file_menu = menuBar()->addMenu(QStringLiteral("&File"));
  file_menu->setObjectName(QStringLiteral("MnuFile"));
  QAction* open = file_menu->addAction(QStringLiteral("Open Kissfile"));
  open->setObjectName(QStringLiteral("MenuFileOpen"));
  open->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
  connect(open, &QAction::triggered, this,
          [this] { RunOpen([this] { MenuFileOpen(*this, loader_, files_, seams_, &archive_); }); });
  recent_menu_ = file_menu->addMenu(QStringLiteral("Open Recent"));
  recent_menu_->setObjectName(QStringLiteral("MenuFileOpenRecent"));
  BuildRecentMenu();
  QAction* import = file_menu->addAction(QStringLiteral("Import another station's log…"));
  import->setObjectName(QStringLiteral("MenuFileImportStationLog"));
  // Not among the recent loads, which are opened again as this station's.
  connect(import, &QAction::triggered, this, [this] {
    live_->MenuFileStopListening();
    MenuFileImportStationLog(*this, loader_, files_, seams_, &archive_);
  });
  QAction* elements = file_menu->addAction(QStringLiteral("Orbital elements…"));
  elements->setObjectName(QStringLiteral("MenuFileOrbitElements"));
  connect(elements, &QAction::triggered, orbit_, &OrbitWatch::ShowElementsWindow);
  BuildLiveMenuItems(file_menu);
  QAction* exit = file_menu->addAction(QStringLiteral("Exit"));
  exit->setObjectName(QStringLiteral("MenuFileExit"));
  exit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
  connect(exit, &QAction::triggered, qApp, &QCoreApplication::quit, Qt::QueuedConnection);

  QMenu* tlm_menu = menuBar()->addMenu(QStringLiteral("&TLM File"));
  tlm_menu->setObjectName(QStringLiteral("MnuSettings"));
  QAction* csv = tlm_menu->addAction(QStringLiteral("Write CSV File"));
  csv->setObjectName(QStringLiteral("WriteCSVFile"));
  QAction* tlm = tlm_menu->addAction(QStringLiteral("Write TLM File"));
  tlm->setObjectName(QStringLiteral("WriteTLMFile"));
  connect(csv, &QAction::triggered, this, [this] {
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
  stop->setEnabled(false);
  connect(stop, &QAction::triggered, live_, &LiveCommand::MenuFileStopListening);
  connect(live_, &LiveCommand::ActiveChanged, stop, &QAction::setEnabled);
  QAction* stale = file_menu->addAction(QStringLiteral("Stale after…"));
  stale->setObjectName(QStringLiteral("MenuFileStaleAfter"));
  connect(stale, &QAction::triggered, this, &Form1::AskStaleAfter);

  QAction* keep = file_menu->addAction(QStringLiteral("Keep frames in the archive"));
  keep->setObjectName(QStringLiteral("MenuFileKeepInArchive"));
  keep->setCheckable(true);
  keep->setChecked(UserSettings().value(kKeepInArchiveKey, true).toBool());
  archive_.SetKeeping(keep->isChecked());
  connect(keep, &QAction::toggled, this, [this](bool keeping) {
    UserSettings().setValue(kKeepInArchiveKey, keeping);
    archive_.SetKeeping(keeping);
    ApplyStation();
  });
  QAction* backlog = file_menu->addAction(QStringLiteral("Share the archive's backlog…"));
  backlog->setObjectName(QStringLiteral("MenuFileShareBacklog"));
  connect(backlog, &QAction::triggered, this, [this] {
    ShowStatus(ShareBacklog(archive_.Path(), station_, seams_));
    if (Station* station = station_host_->Current()) station->WakeSharing();
  });
}

void Form1::AskStaleAfter() {
  const int current = UserSettings().value(kStaleAfterKey, 0).toInt();
  const std::optional<int> minutes = seams_.ask_stale_minutes(current);
  if (!minutes || *minutes < 0) return;
  UserSettings().setValue(kStaleAfterKey, *minutes);
  live_->SetStaleAfter(std::chrono::minutes(*minutes));
}

void Form1::RunOpen(const std::function<void()>& load) {
  live_->MenuFileStopListening();  // a new load ends the growing one
  load();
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
  recent_menu_->setEnabled(!loads.isEmpty());
}

void Form1::OpenLogFiles(const QStringList& paths) {
  RunOpen(
      [this, &paths] { zarvo::OpenLogFiles(*this, loader_, files_, seams_, paths, &archive_); });
}

bool Form1::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress && StepFrames(*static_cast<QKeyEvent*>(event))) {
    return true;
  }
  return QMainWindow::eventFilter(watched, event);
}

bool Form1::StepFrames(const QKeyEvent& key) {
  if (key.modifiers() & ~Qt::KeypadModifier) return false;
  const int value = HScroll1->value();
  int wanted = 0;
  switch (key.key()) {
    case Qt::Key_Left:
      wanted = value - 1;
      break;
    case Qt::Key_Right:
      wanted = value + 1;
      break;
    case Qt::Key_PageUp:
      wanted = value - kFramesPerPageKey;
      break;
    case Qt::Key_PageDown:
      wanted = value + kFramesPerPageKey;
      break;
    case Qt::Key_Home:
      wanted = HScroll1->minimum();
      break;
    case Qt::Key_End:
      wanted = HScroll1->maximum();
      break;
    default:
      return false;
  }
  // Taken even without frames: the arrows would otherwise move among the channels.
  if (HScroll1->isEnabled()) HScroll1->setValue(wanted);  // kept within the frames
  return true;
}

void Form1::dragEnterEvent(QDragEnterEvent* event) {
  if (!LocalFiles(*event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void Form1::dropEvent(QDropEvent* event) {
  const QStringList files = LocalFiles(*event->mimeData());
  if (files.isEmpty()) return;
  event->acceptProposedAction();
  // The drag source waits until the drop returns; the load runs after it.
  QTimer::singleShot(0, this, [this, files] { OpenLogFiles(files); });
}

void Form1::Form_Load() {
  InitChannelLabels();
  ApplyConfiguration();
  ReadStation();
  ReadLimits();
  // Off unless the user sets it: passes come some 95 minutes apart.
  live_->SetStaleAfter(std::chrono::minutes(UserSettings().value(kStaleAfterKey, 0).toInt()));
}

void Form1::ReadLimits() {
  limits_path_ = seams_.limits_path();
  if (limits_path_.empty()) return;
  LimitsRead read = ReadLimitsFile(limits_path_, MissingLimitsFile::kNoLimits);
  limits_error_ = std::move(read.error);
  limits_ = std::move(read.limits);
  live_->SetLimits(limits_, QLocale().decimalPoint().toStdString());
  limit_checks_ = TableChecks(limits_);
  limit_checks_.Follow(table_);
  if (limits_error_) {
    limits_refusal_ = FromLocal(*limits_error_) + QStringLiteral("; running without limits");
    ShowTitleAndStatus();
  }
}

void Form1::ReadStation() {
  station_path_ = seams_.station_settings_path();
  if (!station_path_.empty() && !station_watch_) station_watch_.emplace(station_path_);
  if (!station_path_.empty()) {
    StationSettingsRead read = ReadStationSettings(station_path_);
    station_ = std::move(read.settings);
    if (!read.notes.empty()) ShowStatus(FromLocal(read.notes.front()));
    if (read.error) {
      ShowStatus(FromLocal(*read.error) + QStringLiteral("; nothing is shared until it is mended"));
    }
  }
  ApplyStation();
}

void Form1::ApplyStation() {
  alerts_->Apply(station_);
  const std::vector<std::string> problems = SharingProblems(station_);
  if (!problems.empty()) {
    ShowStatus(FromLocal(station_path_ + ": " + problems.front()) +
               QStringLiteral("; nothing is shared until it is mended"));
  }
  if (!archive_.Keeping()) {
    station_host_->Stop();
    return;
  }
  const bool sharing = problems.empty() && static_cast<bool>(seams_.make_http_client);
  station_host_->Restart({
      .archive_path = archive_.Path(),
      .archive_live_frames = true,
      .settings = sharing ? station_ : StationSettings{},
      .share = sharing,
      .make_client = seams_.make_http_client,
      .archive_timing = {},
      .share_timing = {},
  });
}

void Form1::BuildStatusArea() {
  load_progress_ = new LoadProgressBar(this);
  station_host_ = new StationHost(this);
  share_ = new ShareIndicator(this);
  retry_refused_ = new QToolButton(this);
  retry_refused_->setObjectName(QStringLiteral("RetryRefused"));
  retry_refused_->setText(QStringLiteral("Send the refused again"));
  retry_refused_->setAccessibleName(QStringLiteral("Send the refused frames again"));
  retry_refused_->hide();
  connect(retry_refused_, &QToolButton::clicked, this, &Form1::RetryRefusedFrames);
  orbit_ = new OrbitWatch(seams_, this);
  statusBar()->addWidget(orbit_->StatusLabel());
  statusBar()->addWidget(share_, 1);
  statusBar()->addWidget(retry_refused_);
  statusBar()->addPermanentWidget(load_progress_);
  statusBar()->setSizeGripEnabled(false);
  const auto fit = [this] {
    statusBar()->setVisible(!load_progress_->isHidden() || !share_->isHidden() ||
                            !orbit_->StatusLabel()->isHidden());
  };
  connect(orbit_, &OrbitWatch::StatusChanged, this, fit);
  const auto follow_orbit = [this] { MSChart1->SetPlaceAt(orbit_->PlaceAt()); };
  connect(orbit_, &OrbitWatch::Changed, this, follow_orbit);
  follow_orbit();
  connect(load_progress_, &LoadProgressBar::VisibilityChanged, this, fit);
  connect(share_, &ShareIndicator::VisibilityChanged, this, fit);
  connect(station_host_, &StationHost::StatusChanged, share_, &ShareIndicator::Show);
  connect(station_host_, &StationHost::StatusChanged, this, [this](const StationStatus& status) {
    bool refused = false;
    if (status.sharing) {
      for (const DestinationStatus& destination : status.sharing->destinations) {
        refused |= destination.counts.refused > 0;
      }
    }
    retry_refused_->setVisible(refused);
  });
  fit();
  // Settings mended by hand, or by another program, take over at once.
  auto* station_look = new QTimer(this);
  station_look->setInterval(2000);
  connect(station_look, &QTimer::timeout, this, [this] {
    if (station_watch_ && station_watch_->Changed()) ReadStation();
  });
  station_look->start();
}

void Form1::RetryRefusedFrames() {
  Archive* archive = archive_.ForWriting();
  if (archive == nullptr) {
    ShowStatus(archive_.Error() ? FromLocal(archive_.Error()->Message())
                                : QStringLiteral("frames are not kept in the archive"));
    return;
  }
  const ArchiveResult<long long> retried = RetryRefused(*archive, station_);
  if (retried.error) {
    ShowStatus(FromLocal(retried.error->Message()));
    return;
  }
  ShowStatus(QStringLiteral("%1 refused receptions are queued again").arg(retried.value));
  ApplyStation();  // counts read anew, a paused destination tried again
}

void Form1::ApplyConfiguration() {
  conf_ini_path_ = zarvo::ConfIniPath(QFile::encodeName(program_folder_).toStdString(),
                                      seams_.user_conf_ini_path());
  conf_ = ReadConfIni(conf_ini_path_);
  ApplySettings(conf_);
  if (conf_.error) {
    ShowStatus(FromLocal(conf_.error->Message()) + QStringLiteral("; the default settings stand"));
    conf_.error.reset();
  }
}

void Form1::ApplySettings(const ConfSettings& settings) {
  snapshot_.make_folder = !settings.image_path;
  snapshot_.image_path = settings.image_path
                             ? FromLocal(*settings.image_path)
                             : seams_.default_image_folder(program_folder_) + QLatin1Char('/');
  snapshot_.converter.reset();
  if (settings.converter) snapshot_.converter = FromLocal(*settings.converter);
  Command1->setVisible(settings.show_screenshot_button.value_or(true));
}

void Form1::ShowPreferences() {
  const Preferences shown{
      .conf = conf_, .record_folder = RememberedRecordFolder(), .station = station_};
  QString saved_in = FromLocal(conf_ini_path_);
  if (!station_path_.empty()) saved_in += QStringLiteral(" and ") + FromLocal(station_path_);
  auto* dialog = new PreferencesDialog(
      shown, seams_.default_image_folder(program_folder_), saved_in, seams_.make_http_client, this,
      [this](const StationSettings& settings) { alerts_->SendTest(settings); });
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  connect(dialog, &QDialog::accepted, this,
          [this, dialog, shown] { SavePreferences(dialog->Chosen(), shown); });
  dialog->open();
}

// Applies the choice at once, and keeps it for the next run: conf.ini
// rewritten with its other lines kept, station.ini written when its page
// changed, the folder for recorded logs in the user's settings.
void Form1::SavePreferences(const Preferences& chosen, const Preferences& shown) {
  if (chosen.record_folder.isEmpty()) {
    UserSettings().remove(kRecordFolderKey);  // the default again
  } else if (chosen.record_folder != shown.record_folder) {
    UserSettings().setValue(kRecordFolderKey, chosen.record_folder);
  }
  conf_ = chosen.conf;
  ApplySettings(conf_);

  const SmallFile file = ReadSmallFile(conf_ini_path_, kMaxConfIniBytes);
  std::optional<FileError> error;
  if (!file.text && !file.unread_reason.empty()) {
    // Its lines could not be kept: the file stays as it is.
    error = FileError{conf_ini_path_, "read", file.unread_reason};
  } else {
    QDir().mkpath(QFileInfo(FromLocal(conf_ini_path_)).absolutePath());
    error = WriteWholeFile(conf_ini_path_, RewriteConfIni(file.text.value_or(""), conf_));
  }
  QString saved_in = QStringLiteral("Preferences saved in ") + FromLocal(conf_ini_path_);
  if (chosen.station != shown.station) {
    station_ = chosen.station;
    if (!station_path_.empty()) {
      const std::optional<FileError> station_error = WriteStationSettings(station_path_, station_);
      if (!error) error = station_error;
      if (station_watch_) station_watch_->Changed();  // our own write is no news
      saved_in += QStringLiteral(" and ") + FromLocal(station_path_);
    }
    ApplyStation();
  }
  ShowStatus(error ? FromLocal(error->Message()) +
                         QStringLiteral("; the preferences hold until the program ends")
                   : saved_in);
}

void Form1::InitChannelLabels() {
  table_.Reset();
  Frame2->InitChannelLabels();
}

void Form1::ShowFrame() {
  // Once a load has frames the selector stays within them. A load without
  // any shows a record never written, as at start, not one of a load before.
  static const FrameRecord kNeverWritten;
  const int frame_number = HScroll1->value();
  const FrameRecord& record =
      table_.FrameCount() == 0 ? kNeverWritten : table_.Frames(frame_number);
  const std::string separator = QLocale().decimalPoint().toStdString();
  for (int n = 0; n < kChannelCount; ++n) {
    // Values are ASCII but for the separator, which may lie outside Latin-1.
    Frame2->SetValueText(n,
                         QString::fromStdString(FormatChannelValue(n, record.Value[n], separator)));
  }
  Frame2->SetClockText(FromBytes(record.ObcTime));
  ShowLimitStates(table_.FrameCount() == 0 ? 0 : frame_number, record);
  UpdateLimitsWindow();
}

// The persisted state at the frame: the frames before it count, as when the
// frames came in one by one.
void Form1::ShowLimitStates(int frame_number, const FrameRecord& record) {
  const std::span<const FrameChecks> held = limit_checks_.Held(table_);
  const int index = frame_number - table_.FirstFrame();
  const bool checked = frame_number >= 1 && index >= 0 && index < static_cast<int>(held.size());
  const std::string separator = QLocale().decimalPoint().toStdString();
  for (int n = 0; n < kChannelCount; ++n) {
    const LimitCheck check = checked ? held[static_cast<std::size_t>(index)][n] : LimitCheck{};
    const QString crossed =
        check.state == LimitState::kNormal
            ? QString()
            : QString::fromStdString(LimitTooltipText(limits_.channels[n], n, check.crossed,
                                                      record.Value[n], separator));
    Frame2->SetLimitState(n, check.state, crossed);
  }
}

void Form1::RecheckLimits() { limit_checks_.Follow(table_); }

void Form1::FrameReceived(int frame_number, std::string_view payload_text) {
  limit_checks_.Push(frame_number, payload_text);
}

void Form1::SelectChannel(int channel) {
  selected_channel_ = channel;
  Frame1->setTitle(QString::fromStdString(ChannelCaption(channel)));
  Frame2->Highlight(channel);
  ShowFrame();
  plotted_channels_ = {channel};
  DrawChart(channel);
}

void Form1::OverlayChannel(int channel) {
  if (plotted_channels_.empty()) {
    SelectChannel(channel);
    return;
  }
  Frame2->MarkSelected(selected_channel_);  // the Ctrl+click does not select
  const OverlayChange change = zarvo::OverlayChannel(plotted_channels_, channel);
  if (!change.refusal.empty()) {
    ShowStatus(QString::fromStdString(change.refusal));
    return;
  }
  plotted_channels_ = change.channels;
  DrawChart(selected_channel_);
}

// Draws `channel` with the channels overlaid on it, if it is the one they
// were overlaid on.
void Form1::DrawChart(int channel) {
  const bool overlaid = !plotted_channels_.empty() && plotted_channels_.front() == channel;
  MSChart1->Draw(
      BuildChartRows(table_, overlaid ? plotted_channels_ : std::vector<int>{channel}),
      Check1->isChecked(),
      channel >= 0 && channel < kChannelCount
          ? BuildChartLimits(limits_.channels[channel], channel, limit_checks_.Held(table_))
          : ChartLimits{});
}

void Form1::HScroll1_Change() { RefreshFramePosition(); }

void Form1::RefreshFramePosition() {
  const int count = table_.FrameCount();
  if (count == 0) {
    HScroll1->setEnabled(false);
    Text2->clear();  // no count of a load before
    return;
  }
  {
    const QSignalBlocker blocker(HScroll1);  // a lowered maximum clamps the value
    HScroll1->setRange(table_.FirstFrame(), count);
    HScroll1->setEnabled(true);
  }
  Text2->setText(QStringLiteral("#%1 / %2").arg(HScroll1->value()).arg(count));
  ShowFrame();
}

void Form1::ShowInfo() { ShowInfoWindow(info_, this); }

void Form1::ShowLimits() {
  ShowLimitsWindow(limits_window_, this);
  limits_refusal_.clear();  // the list's heading tells it from now on
  MarkLimitsSeen(std::nullopt);
  UpdateLimitsWindow();
}

void Form1::ShowHistory() {
  if (history_) {
    history_->Refresh();
  } else {
    history_ = new HistoryWindow(seams_, limits_, this);
    connect(history_, &HistoryWindow::PassChosen, this,
            [this](const QString& log_path, const QByteArray& kiss_bytes) {
              live_->MenuFileStopListening();  // a new load ends the growing one
              LoadArchivedPass(*this, loader_, files_, log_path,
                               std::string_view(kiss_bytes.constData(), kiss_bytes.size()));
            });
  }
  history_->show();
  history_->raise();
  history_->activateWindow();
}

void Form1::UpdateLimitsWindow() {
  if (!limits_window_) return;
  QString heading;
  if (limits_error_) {
    heading = FromLocal(*limits_error_) + QStringLiteral("\nThe window runs without limits.");
  } else if (!limits_.Any()) {
    heading = limits_path_.empty()
                  ? QStringLiteral("No limits file.")
                  : QStringLiteral("No limits are set: %1 sets none, or is not there.")
                        .arg(FromLocal(limits_path_));
  } else {
    heading = QStringLiteral("Limits from %1.").arg(FromLocal(limits_path_));
  }
  const int count = table_.FrameCount();
  const int frame_number = HScroll1->value();
  std::vector<LimitSummaryRow> rows;
  if (count > 0) {
    heading += QStringLiteral("\nFrame %1 of %2.").arg(frame_number).arg(count);
    rows = LimitSummary(limits_, limit_checks_.Held(table_), frame_number - table_.FirstFrame() + 1,
                        table_.Frames(frame_number), QLocale().decimalPoint().toStdString());
    if (rows.empty() && limits_.Any()) heading += QStringLiteral(" No frame is out of limits.");
  }
  limits_window_->Show(heading, rows);
}

void Form1::MarkLimitsSeen(std::optional<int> channel) {
  if (channel) {
    unseen_worse_.erase(*channel);
  } else {
    unseen_worse_.clear();
  }
  if (!channel || *channel == held_note_channel_) {
    held_note_.clear();
    held_note_channel_ = -1;
  }
  ShowTitleAndStatus();
}

void Form1::LimitChanged(int channel, bool worse, const QString& text) {
  held_note_ = text;
  held_note_channel_ = channel;
  if (worse) unseen_worse_.insert(channel);
  ShowTitleAndStatus();
}

void Form1::ShowStale(bool stale) { Frame2->SetStale(stale); }

void Form1::ShowTitleAndStatus() {
  setWindowTitle(unseen_worse_.empty() ? kTitle : kUnseenLimitMark + kTitle);
  QString text;
  for (const QString* part : {&held_note_, &passing_note_, &limits_refusal_, &status_text_}) {
    if (part->isEmpty()) continue;
    if (!text.isEmpty()) text += QStringLiteral(" | ");
    text += *part;
  }
  // The start holds what matters (the path, "could not be read"), so a text too
  // long for the line is cut at its end, after a whole word; all of it is in
  // the tool tip.
  Text4->setText(CutAfterWholeWord(text, Text4->fontMetrics(), Text4->contentsRect().width()));
  Text4->setCursorPosition(0);
  Text4->setToolTip(text);
  Text4->setAccessibleDescription(text);
}

void Form1::HoldStatusForAWhile() {
  passing_note_ = std::exchange(status_text_, QString());
  passing_note_timer_->start();
  ShowTitleAndStatus();
}

void Form1::SaveChartAs() {
  const QString suggested =
      files_.CurrentFile.isEmpty()
          ? QDir::home().filePath(QStringLiteral("chart.png"))
          : QFile::decodeName(
                ChartImageName(QFile::encodeName(files_.CurrentFile).toStdString()).c_str());
  if (const std::optional<QString> path = seams_.choose_chart_file(suggested)) {
    ShowStatus(SaveChart(*MSChart1, *path));
  }
}

std::array<std::string, kChannelCount> Form1::ShownTexts() const {
  std::array<std::string, kChannelCount> texts;
  for (int n = 0; n < kChannelCount; ++n) texts[n] = Frame2->ValueText(n).toStdString();
  return texts;
}

void Form1::SetSnapshotControlsVisible(bool visible) {
  Check1->setVisible(visible);
  Command1->setVisible(visible);
}

QImage Form1::GrabClientArea() { return client_->grab().toImage(); }

void Form1::PrepareNewLoad() {
  InitChannelLabels();
  Frame2->ClearValues();
  limit_checks_ = TableChecks(limits_);
  held_note_.clear();
  held_note_channel_ = -1;
  unseen_worse_.clear();
  ShowTitleAndStatus();
  HScroll1->setEnabled(false);  // the table is empty until a file has been read
}

void Form1::ShowStatus(const QString& text) {
  status_text_ = text;
  ShowTitleAndStatus();
}

void Form1::SetBusy(bool busy) {
  if (busy) {
    setCursor(Qt::WaitCursor);
  } else {
    unsetCursor();
  }
}

void Form1::FramesArrived() {
  // A disabled selector had no frames: the first ones shown are the newest.
  const bool on_last = !HScroll1->isEnabled() || HScroll1->value() == HScroll1->maximum();
  RecheckLimits();
  RefreshFramePosition();
  if (on_last) HScroll1->setValue(HScroll1->maximum());  // runs the change once more
  DrawChart(selected_channel_);
}

void Form1::ClearShownLoad() {
  RefreshFramePosition();  // no frames: no count, no selector
  DrawChart(selected_channel_);
}

void Form1::ShowLoadProgress(int log, int logs, double log_fraction) {
  load_progress_->Show(log, logs, log_fraction);
}

void Form1::EndLoadProgress() { load_progress_->Finish(); }

bool Form1::LoadCancelRequested() { return load_progress_->CancelClicked(); }

void Form1::FileLoaded() {
  RecheckLimits();
  SelectChannel(3);
  Frame2->MarkSelected(3);
  RefreshFramePosition();
}

}  // namespace zarvo
