/*
 * Builds the main window from fixed twips rectangles and wires its parts together. The frame
 * selector's value is the shared frame position: chart clicks, the frame keys caught by the event
 * filter and the scroll bar itself all move it, and its valueChanged signal runs HScroll1_Change
 * to show that frame. Every part is built before Form_Load applies the settings, because loading
 * uses the limits, sharing and live reception objects. Dropped local files are loaded after the
 * drop returns.
 */
#include "ui/form1.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QKeyEvent>
#include <QLayout>
#include <QLocale>
#include <QMimeData>
#include <QStatusBar>
#include <QTimer>
#include <utility>

#include "commands/station_host.h"
#include "commands/station_sharing.h"
#include "commands/user_settings.h"
#include "config/program_places.h"
#include "ui/caption_frame.h"
#include "ui/channel_grid.h"
#include "ui/history_window.h"
#include "ui/info_window.h"
#include "ui/manual_window.h"
#include "ui/orbit_watch.h"
#include "ui/status_area.h"
#include "ui/status_line.h"
#include "ui/trend_chart.h"
#include "ui/twips.h"
#include "ui/window_limits.h"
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

const QString kStaleAfterKey = QStringLiteral("live/stale_after_minutes");

// Converts a file name in the local 8-bit file-name encoding into a QString.
QString FromLocal(const std::string& text) { return QFile::decodeName(text.c_str()); }

// Read from the default QLocale on each call.
std::string DecimalSeparator() { return QLocale().decimalPoint().toStdString(); }

// Only local files count; other URLs in the drag are skipped, so a drag that carries only those
// yields an empty list.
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
  // A window with a title, system menu, minimise and close buttons, but no maximise button.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
  setFont(WindowFont(QStringLiteral("MS Sans Serif"), 8.25));

  client_ = new QWidget(this);
  client_->setObjectName(QStringLiteral("ClientArea"));
  // The client area has a fixed size, and with the SetFixedSize constraint below, the window
  // follows it.
  client_->setFixedSize(kClientArea.ToPixels().size());
  SetBackground(*client_, kWindowBackground);
  setCentralWidget(client_);

  Frame2 = new ChannelGrid(client_);
  Frame2->setObjectName(QStringLiteral("Frame2"));
  Frame2->setGeometry(kFrame2.ToPixels());
  // Seen is called before either branch, so a click marks the channel as seen even when it only
  // toggles an overlay.
  connect(Frame2, &ChannelGrid::ChannelClicked, this, [this](int channel, bool add_to_chart) {
    limits_->Seen(channel);
    if (add_to_chart) {
      OverlayChannel(channel);
    } else {
      SelectChannel(channel);
    }
  });
  BuildChartBox(client_);
  BuildBottomRow(client_);
  BuildLimits();
  BuildStatusArea();
  BuildMenus();
  // StationSharing takes station_host_ and alerts_, so it is created only after the build steps
  // that set them.
  sharing_ = new StationSharing(seams_, archive_, *station_host_, *alerts_, this);
  connect(sharing_, &StationSharing::Note, this, &Form1::ShowStatus);
  // The frame keys step the selector wherever the focus is in the grid, and on it.
  Frame2->installEventFilter(this);
  // Each child of the grid needs its own filter, because key presses go to the focused child
  // first.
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
  // A QPointer is null once its window has been destroyed, so only windows that still exist are
  // closed.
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
    // A disabled selector means there are no frames, so the click is ignored. Otherwise the old
    // value is saved first, and setValue then runs HScroll1_Change unless that frame is already
    // shown.
    if (!HScroll1->isEnabled()) return;
    frame_before_click_ = HScroll1->value();
    HScroll1->setValue(frame_number);
  });
  connect(MSChart1, &TrendChart::FrameClickTakenBack, this, [this] {
    // Example: the first half of a double click moves the selector from 12 to 40; taking the click
    // back sets 12 again.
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
  // Either state of the box redraws the chart for the selected channel.
  connect(Check1, &QCheckBox::clicked, this, [this] { DrawChart(selected_channel_); });
}

void Form1::BuildBottomRow(QWidget* client) {
  Command1 = new QPushButton(QStringLiteral("S"), client);
  Command1->setObjectName(QStringLiteral("Command1"));
  Command1->setAccessibleName(QStringLiteral("Snapshot"));
  Command1->setGeometry(kCommand1.ToPixels());
  connect(Command1, &QPushButton::clicked, this, [this] {
    TakeSnapshot(*this, snapshot_, files_, seams_);
    Text4->HoldForAWhile();
  });

  Text4 = new StatusLine(client);
  Text4->setGeometry(kText4.ToPixels());

  Text2 = new QLineEdit(client);
  Text2->setObjectName(QStringLiteral("Text2"));
  Text2->setAccessibleName(QStringLiteral("Frame counter"));
  MakeBorderlessText(*Text2);
  Text2->setGeometry(kText2.ToPixels());
  Text2->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

  HScroll1 = new QScrollBar(Qt::Horizontal, client);
  HScroll1->setObjectName(QStringLiteral("HScroll1"));
  HScroll1->setAccessibleName(QStringLiteral("Frame selector"));
  HScroll1->setGeometry(kHScroll1.ToPixels());
  // Frames count from 1; until a load, the range is the single value 1.
  HScroll1->setRange(1, 1);
  HScroll1->setValue(1);
  HScroll1->setSingleStep(1);
  HScroll1->setPageStep(1);
  // Act on completed moves only: arrow clicks, page clicks, thumb release.
  HScroll1->setTracking(false);
  // With no frames there is nothing to select; enabled once a load has frames.
  HScroll1->setEnabled(false);
  HScroll1->setFocusPolicy(Qt::StrongFocus);  // Tab reaches it
  // valueChanged fires on setValue as well as on user moves, so keys and chart clicks reach
  // HScroll1_Change the same way.
  connect(HScroll1, &QScrollBar::valueChanged, this, &Form1::HScroll1_Change);
}

void Form1::BuildLimits() {
  limits_ = new WindowLimits(table_, seams_.limits_path(), this);
  connect(limits_, &WindowLimits::NewsChanged, this, &Form1::ShowLimitNews);
  connect(limits_, &WindowLimits::Note, this, &Form1::ShowStatus);
  // A change of limits re-applies them to live reception, then redraws the frame and the chart,
  // and refreshes the history window if it is open.
  connect(limits_, &WindowLimits::LimitsChanged, this, [this] {
    live_->SetLimits(limits_->Limits(), DecimalSeparator());
    ShowFrame();
    DrawChart(selected_channel_);
    if (history_) history_->Refresh();
  });
}

void Form1::BuildStatusArea() {
  station_host_ = new StationHost(this);
  orbit_ = new OrbitWatch(seams_, this);
  status_area_ = new StatusArea(client_->width(), orbit_->StatusLabel(), this);
  statusBar()->addWidget(status_area_, 1);
  statusBar()->setSizeGripEnabled(false);
  // The status bar is visible only while the status area has news to show.
  connect(status_area_, &StatusArea::HasNewsChanged, statusBar(), &QStatusBar::setVisible);
  connect(orbit_, &OrbitWatch::StatusChanged, status_area_, &StatusArea::Fit);
  const auto follow_orbit = [this] { MSChart1->SetPlaceAt(orbit_->PlaceAt()); };
  connect(orbit_, &OrbitWatch::Changed, this, follow_orbit);
  // Called once now so the chart gets the orbit's place before the first change signal.
  follow_orbit();
  connect(station_host_, &StationHost::StatusChanged, status_area_, &StatusArea::ShowStation);
  connect(status_area_, &StatusArea::RetryRefusedClicked, this,
          [this] { sharing_->RetryRefused(); });
  // Fitted once after all parts are added, and again on each orbit status change.
  status_area_->Fit();
}

bool Form1::eventFilter(QObject* watched, QEvent* event) {
  // Only key presses that StepFrames handles are consumed; every other event goes on to the
  // watched control.
  if (event->type() == QEvent::KeyPress && StepFrames(*static_cast<QKeyEvent*>(event))) {
    return true;
  }
  return QMainWindow::eventFilter(watched, event);
}

bool Form1::StepFrames(const QKeyEvent& key) {
  // Any modifier other than the keypad flag, such as Shift or Ctrl, leaves the key to the control,
  // while keypad arrows still step frames.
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
      // Example: at frame 5, PgUp asks for -5, which the scroll bar clamps to its minimum, 1.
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
  // Accepting only when a local file is on offer lets the cursor show that a drop would be refused
  // otherwise.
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
  sharing_->Read();
  live_->SetLimits(limits_->Limits(), DecimalSeparator());
  ShowLimitNews();  // the title, and a refused limits file
  // Off unless the user sets it: passes come some 95 minutes apart.
  live_->SetStaleAfter(std::chrono::minutes(UserSettings().value(kStaleAfterKey, 0).toInt()));
}

void Form1::ApplyConfiguration() {
  // ConfIniPath chooses between conf.ini in the program folder and the user's path from the seams;
  // the chosen path is kept because Preferences writes to it.
  conf_ini_path_ = zarvo::ConfIniPath(QFile::encodeName(program_folder_).toStdString(),
                                      seams_.user_conf_ini_path());
  conf_ = ReadConfIni(conf_ini_path_);
  ApplySettings(conf_);
  // A read error goes to the status line and is then cleared, leaving conf_ with the settings that
  // ApplySettings has already applied.
  if (conf_.error) {
    ShowStatus(FromLocal(conf_.error->Message()) + QStringLiteral("; the default settings stand"));
    conf_.error.reset();
  }
}

void Form1::ApplySettings(const ConfSettings& settings) {
  // make_folder is true exactly when the settings name no image_path.
  snapshot_.make_folder = !settings.image_path;
  // A slash is added only to the default folder; a configured path is used as written.
  snapshot_.image_path = settings.image_path
                             ? FromLocal(*settings.image_path)
                             : seams_.default_image_folder(program_folder_) + QLatin1Char('/');
  // Reset first so that a converter dropped from the settings does not survive a re-apply.
  snapshot_.converter.reset();
  if (settings.converter) snapshot_.converter = FromLocal(*settings.converter);
  // The snapshot button is shown unless the settings turn it off.
  Command1->setVisible(settings.show_screenshot_button.value_or(true));
}

void Form1::AskStaleAfter() {
  const int current = UserSettings().value(kStaleAfterKey, 0).toInt();
  const std::optional<int> minutes = seams_.ask_stale_minutes(current);
  // Cancel or a negative value leaves both the stored setting and live reception unchanged.
  if (!minutes || *minutes < 0) return;
  // Stored so that Form_Load reads it at the next start, and applied to live reception at once.
  UserSettings().setValue(kStaleAfterKey, *minutes);
  live_->SetStaleAfter(std::chrono::minutes(*minutes));
}

}  // namespace zarvo
