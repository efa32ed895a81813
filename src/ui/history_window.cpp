/*
 * Implements the History window: the user picks a period and channels, the window reads
 * HistoryData for that period from its own archive connection, draws the chart for the current
 * view and lists the period's passes. Small reads are made at once on the window's thread; larger
 * ones go to a HistoryReader thread and come back through TakePiece or SetSources. The counters
 * generation_ and sources_generation_ are raised whenever the period, archive or visibility
 * changes, and any result carrying an older number is dropped. The constructor's order matters:
 * controls are built, the remembered choice is restored into them, the archive is opened and only
 * then is the period read.
 */
#include "ui/history_window.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLocale>
#include <QMouseEvent>
#include <QSplitter>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <filesystem>

#include "commands/forget_pass.h"
#include "decoder/channel_table.h"
#include "decoder/chart_overlay.h"
#include "decoder/chart_texts.h"
#include "decoder/output_file.h"
#include "history/history_export.h"
#include "history/history_limits.h"
#include "history/history_read_ahead.h"
#include "history/history_texts.h"
#include "share/station_settings.h"
#include "ui/chart_export.h"
#include "ui/history_chart.h"
#include "ui/history_choice.h"
#include "ui/history_pass_model.h"
#include "ui/history_reader.h"
#include "ui/tnc_dialog.h"
#include "ui/utc_time_edit.h"

namespace zarvo {
namespace {

// The periods in the order of HistoryPeriod.
const char* const kPeriodNames[] = {"Last pass", "24 hours", "7 days",
                                    "30 days",   "All",      "From … to (UTC)"};
// The channel list keeps this width while the chart and pass list take the rest.
constexpr int kChannelListWidthPx = 190;
// A read of no more frames than this takes about a millisecond: a step waits
// for it rather than show less first.
constexpr long long kFramesReadAtOnce = 5000;
// The sources of a pass of no more frames are read at once, as its row is shown.
constexpr long long kPassFramesReadAtOnce = 200;

// File names cross between std::string and QString through Qt's local 8-bit file name coding, both
// ways.
QString FromLocal(const std::string& text) { return QFile::decodeName(text.c_str()); }
std::string Local(const QString& text) { return QFile::encodeName(text).toStdString(); }

UtcTimeEdit* MakeTimeEdit(const QString& name, const QString& accessible_name, UtcSeconds time) {
  auto* edit = new UtcTimeEdit(time);
  edit->setObjectName(name);
  edit->setAccessibleName(accessible_name);
  return edit;
}

// A name for a saved file after the start of what is shown.
QString SuggestedPath(TimeSpan view, const QString& suffix) {
  // The view's start in seconds is truncated to a whole second for the file name.
  const UtcSeconds from{std::chrono::seconds{static_cast<long long>(view.from)}};
  return QDir::home().filePath(QStringLiteral("zarvo-history-") +
                               QString::fromStdString(UtcFileNameText(from)) + suffix);
}

std::vector<std::string> PassSources(const Archive& archive, const HistoryPass& pass,
                                     const PassRule& rule) {
  // The end is pushed one second on so the range, which ends before its upper bound, still takes
  // in the pass's last second; when the archive finds no pass there the sources are empty.
  const auto passes = archive.Passes({pass.start, pass.end + std::chrono::seconds{1}}, rule);
  return passes.value.empty() ? std::vector<std::string>{} : passes.value.front().sources;
}

}  // namespace

// BuildControls must run first, because TakeRememberedChoice reads and sets From, To and the
// period box; ReadPeriod needs the archive that OpenArchive opens.
HistoryWindow::HistoryWindow(const CommandSeams& seams, const HealthLimits& limits, QWidget* parent)
    : QWidget(parent, Qt::Window),
      seams_(seams),
      limits_(limits),
      decimal_separator_(QLocale().decimalPoint().toStdString()) {
  setObjectName(QStringLiteral("HistoryWindow"));
  setWindowTitle(QStringLiteral("History"));
  resize(1100, 720);
  BuildControls();
  TakeRememberedChoice();
  ShowChannels();
  OpenArchive();
  ReadPeriod();
}

HistoryWindow::~HistoryWindow() {
  // Joining the reader's thread first means no job still runs, and any result it posted, whose
  // callback captures this window, is dropped with the reader.
  reader_.reset();
  // The list's model, a child, goes after the passes it shows.
  pass_model_->Show({}, channels_.front(), {});
}

void HistoryWindow::BuildControls() {
  channel_list_ = new QListWidget;
  channel_list_->setObjectName(QStringLiteral("HistoryChannels"));
  channel_list_->setAccessibleName(QStringLiteral("Channels"));
  channel_list_->setToolTip(
      QStringLiteral("Ctrl+click adds a channel to the chart, or takes it off"));
  channel_list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  channel_list_->setFixedWidth(kChannelListWidthPx);
  for (int channel = 0; channel < kChannelCount; ++channel) {
    channel_list_->addItem(QString::fromStdString(ChannelCaption(channel)));
  }
  // Clicks go through ChooseChannel, which keeps to the chart's rules.
  channel_list_->viewport()->installEventFilter(this);
  // Keyboard moves of the current row show that channel alone; a move onto the chart's first
  // channel changes nothing.
  connect(channel_list_, &QListWidget::currentRowChanged, this, [this](int row) {
    if (row >= 0 && (channels_.empty() || row != channels_.front())) ChooseChannel(row, false);
  });

  period_ = new QComboBox;
  period_->setObjectName(QStringLiteral("HistoryPeriod"));
  period_->setAccessibleName(QStringLiteral("Period"));
  for (const char* name : kPeriodNames) period_->addItem(QString::fromUtf8(name));
  // All is the default until TakeRememberedChoice puts back the kept period.
  period_->setCurrentIndex(static_cast<int>(HistoryPeriod::kAll));
  // Default From is seven days before now and To is now, both floored to whole seconds.
  const UtcSeconds now = std::chrono::floor<std::chrono::seconds>(seams_.now());
  from_ = MakeTimeEdit(QStringLiteral("HistoryFrom"), QStringLiteral("From (UTC)"),
                       now - std::chrono::days{7});
  to_ = MakeTimeEdit(QStringLiteral("HistoryTo"), QStringLiteral("To (UTC)"), now);
  // From and To can be edited only while the period is From … to; every change reads the period
  // again and keeps the choice.
  connect(period_, &QComboBox::currentIndexChanged, this, [this] {
    const bool between = period_->currentIndex() == static_cast<int>(HistoryPeriod::kBetween);
    from_->setEnabled(between);
    to_->setEnabled(between);
    ReadPeriod();
    RememberChoice();
  });
  // Disabled at the start because the period box starts at All.
  from_->setEnabled(false);
  to_->setEnabled(false);
  for (UtcTimeEdit* edit : {from_, to_}) {
    connect(edit, &UtcTimeEdit::TimeTyped, this, [this] {
      ReadPeriod();
      RememberChoice();
    });
    connect(edit, &UtcTimeEdit::Refused, this, [this](const QString& text) {
      ShowStatus(QStringLiteral("\"%1\" is no time: write YYYY-MM-DD HH:MM:SS (UTC)").arg(text));
    });
  }

  min_elevation_ = new QSpinBox;
  min_elevation_->setObjectName(QStringLiteral("HistoryMinElevation"));
  min_elevation_->setAccessibleName(QStringLiteral("Missed passes listed from this elevation"));
  min_elevation_->setToolTip(
      QStringLiteral("The list shows the predicted passes no frame was heard in that rise at "
                     "least this high"));
  min_elevation_->setRange(0, 90);
  min_elevation_->setSuffix(QStringLiteral("°"));
  min_elevation_->setEnabled(false);
  // With no data read yet the value is kept in the box only, and ReadPeriod hands it to the data
  // later.
  connect(min_elevation_, &QSpinBox::valueChanged, this, [this](int degrees) {
    if (!data_) return;
    data_->SetMinElevation(degrees);
    ShowPasses();
  });

  export_csv_ = new QPushButton(QStringLiteral("Export CSV…"));
  export_csv_->setObjectName(QStringLiteral("HistoryExportCsv"));
  export_csv_->setAccessibleName(QStringLiteral("Export what is shown as CSV"));
  connect(export_csv_, &QPushButton::clicked, this, &HistoryWindow::ExportCsv);
  save_chart_ = new QPushButton(QStringLiteral("Save chart…"));
  save_chart_->setObjectName(QStringLiteral("HistorySaveChart"));
  save_chart_->setAccessibleName(QStringLiteral("Save the chart as PNG, SVG or PDF"));
  connect(save_chart_, &QPushButton::clicked, this, &HistoryWindow::SaveChartAs);

  chart_ = new HistoryChart;
  chart_->setObjectName(QStringLiteral("HistoryChart"));
  chart_->setMinimumHeight(200);
  // The read-out adds the satellite's elevation and sunlight below the point's text only where
  // SatelliteAt has a place for the point's time.
  chart_->SetReadoutText([this](const HistoryPoint& point) {
    std::string text = HistoryReadoutText(
        point, channels_, data_ ? PassNumbersOf(*data_, point) : PassNumbers{}, decimal_separator_);
    if (const auto sky = SatelliteAt(point.first)) {
      text.append("\n").append(
          SatelliteSkyText(sky->elevation_deg, sky->sunlit, decimal_separator_));
    }
    return QString::fromStdString(text);
  });
  connect(chart_, &HistoryChart::ViewChanged, this, &HistoryWindow::DrawView);
  // PassNumbersOf counts passes from 1, and 0 means the point is in no pass, so a first number of
  // 3 loads row 2.
  connect(chart_, &HistoryChart::PointClicked, this, [this](int index) {
    if (!data_) return;
    const PassNumbers passes =
        PassNumbersOf(*data_, chart_->Points()[static_cast<std::size_t>(index)]);
    if (passes.first > 0) LoadPass(static_cast<std::size_t>(passes.first - 1));
  });

  pass_model_ = new HistoryPassModel(this);
  pass_list_ = new QTableView;
  pass_list_->setObjectName(QStringLiteral("HistoryPasses"));
  pass_list_->setAccessibleName(QStringLiteral("Passes"));
  pass_list_->setToolTip(QStringLiteral("Double-click a pass to load it into the main window"));
  pass_list_->setModel(pass_model_);
  pass_list_->setSelectionBehavior(QAbstractItemView::SelectRows);
  pass_list_->setSelectionMode(QAbstractItemView::SingleSelection);
  pass_list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  pass_list_->verticalHeader()->hide();
  // Rows are a line of text plus 4 px.
  pass_list_->verticalHeader()->setDefaultSectionSize(pass_list_->fontMetrics().height() + 4);
  // Widths from the font, not from the rows: sizing to the rows would read
  // every pass's sources.
  const QFontMetrics metrics = pass_list_->fontMetrics();
  // Each sample's width plus 16 px of margin, so columns fit their headers and typical values
  // without measuring any row.
  const auto width_of = [&metrics](const char* sample) {
    return metrics.horizontalAdvance(QString::fromLatin1(sample)) + 16;
  };
  pass_list_->setColumnWidth(HistoryPassModel::kNumber, width_of("Pass 0000"));
  pass_list_->setColumnWidth(HistoryPassModel::kStart, width_of("0000-00-00 00:00:00"));
  pass_list_->setColumnWidth(HistoryPassModel::kDuration, width_of("Duration"));
  pass_list_->setColumnWidth(HistoryPassModel::kFrames, width_of("Frames 0"));
  pass_list_->setColumnWidth(HistoryPassModel::kMin, width_of("Min (mA) 0000"));
  pass_list_->setColumnWidth(HistoryPassModel::kMax, width_of("Max (mA) 0000"));
  pass_list_->setColumnWidth(HistoryPassModel::kElevation, width_of("Elevation (°)"));
  // The last column, Sources, takes whatever width is left.
  pass_list_->horizontalHeader()->setStretchLastSection(true);
  connect(pass_list_, &QTableView::doubleClicked, this,
          [this](const QModelIndex& index) { LoadPass(static_cast<std::size_t>(index.row())); });
  remove_pass_ = new QPushButton(QStringLiteral("Remove from archive…"));
  remove_pass_->setObjectName(QStringLiteral("HistoryRemovePass"));
  remove_pass_->setAccessibleName(QStringLiteral("Remove the chosen pass from the archive"));
  connect(remove_pass_, &QPushButton::clicked, this, &HistoryWindow::RemovePass);
  // The list's context menu gives the same removal as the button.
  auto* remove_action = new QAction(remove_pass_->text(), pass_list_);
  remove_action->setObjectName(QStringLiteral("HistoryRemovePassAction"));
  connect(remove_action, &QAction::triggered, this, &HistoryWindow::RemovePass);
  pass_list_->addAction(remove_action);
  pass_list_->setContextMenuPolicy(Qt::ActionsContextMenu);

  status_ = new QLabel;
  status_->setObjectName(QStringLiteral("HistoryStatus"));
  status_->setAccessibleName(QStringLiteral("Status line"));
  // The status text can be selected and copied, for instance an archive path.
  status_->setTextInteractionFlags(Qt::TextSelectableByMouse);

  auto* controls = new QHBoxLayout;
  auto* period_label = new QLabel(QStringLiteral("&Period:"));
  period_label->setBuddy(period_);
  auto* from_label = new QLabel(QStringLiteral("&From:"));
  from_label->setBuddy(from_);
  auto* to_label = new QLabel(QStringLiteral("&To:"));
  to_label->setBuddy(to_);
  auto* elevation_label = new QLabel(QStringLiteral("Missed &above:"));
  elevation_label->setBuddy(min_elevation_);
  for (QWidget* widget :
       std::initializer_list<QWidget*>{period_label, period_, from_label, from_, to_label, to_,
                                       elevation_label, min_elevation_}) {
    controls->addWidget(widget);
  }
  controls->addStretch();
  controls->addWidget(export_csv_);
  controls->addWidget(save_chart_);
  controls->addWidget(remove_pass_);

  auto* splitter = new QSplitter(Qt::Vertical);
  splitter->addWidget(chart_);
  splitter->addWidget(pass_list_);
  // The chart gets three parts of extra height for every two the pass list gets, and neither can
  // be collapsed.
  splitter->setStretchFactor(0, 3);
  splitter->setStretchFactor(1, 2);
  splitter->setSizes({450, 250});
  splitter->setChildrenCollapsible(false);

  auto* right = new QVBoxLayout;
  right->addLayout(controls);
  right->addWidget(splitter, 1);
  auto* columns = new QHBoxLayout;
  columns->addWidget(channel_list_);
  columns->addLayout(right, 1);
  auto* window = new QVBoxLayout(this);
  window->addLayout(columns, 1);
  window->addWidget(status_);
}

void HistoryWindow::OpenArchive() {
  // The reader follows the path the seams name now.
  reader_.reset();
  reading_ = false;
  reading_sources_ = false;
  archive_path_ = seams_.archive_path();
  if (archive_path_.empty()) {
    ShowStatus(
        QStringLiteral("There is no folder for the archive: neither XDG_DATA_HOME nor "
                       "HOME names one."));
    return;
  }
  ArchiveOpening opening = Archive::Open(archive_path_, ArchiveAccess::kRead);
  std::error_code ignored;
  // Opening for writing is tried only when something already exists at the path, so a missing
  // archive is never reached through the writing opening here.
  if (opening.error && std::filesystem::exists(archive_path_, ignored)) {
    // An archive of an earlier version is brought up to date by opening it
    // for writing; a file that is no archive of ours is refused the same.
    ArchiveOpening writing = Archive::Open(archive_path_, ArchiveAccess::kWrite);
    // The writing opening is kept only when it succeeds; otherwise the read-only error is what
    // gets reported.
    if (!writing.error) opening = std::move(writing);
  }
  if (opening.error) {
    ShowStatus(FromLocal(opening.error->Message()));
    return;
  }
  archive_ = std::move(opening.archive);
  // The archive file and its "-wal" companion are watched, so ForgetPiecesIfArchiveChanged sees
  // changes written to either.
  archive_watches_.clear();
  archive_watches_.emplace_back(archive_path_);
  archive_watches_.emplace_back(archive_path_ + "-wal");
}

void HistoryWindow::Refresh() {
  // An archive already open is kept; only a missing one is opened again before the period is read.
  if (!archive_) OpenArchive();
  ReadPeriod();
}

bool HistoryWindow::eventFilter(QObject* watched, QEvent* event) {
  // Only the channel list's viewport is filtered; other watched objects get the default handling.
  if (watched != channel_list_->viewport()) return QWidget::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
      const auto* mouse = static_cast<QMouseEvent*>(event);
      // Non-left buttons go on to the list as usual.
      if (mouse->button() != Qt::LeftButton) return false;
      if (QListWidgetItem* item = channel_list_->itemAt(mouse->position().toPoint())) {
        ChooseChannel(channel_list_->row(item), mouse->modifiers().testFlag(Qt::ControlModifier));
      }
      // Left presses are consumed, so the list's own selection logic never runs; ChooseChannel
      // sets the selection through ShowChannels instead.
      return true;
    }
    case QEvent::MouseMove:
      // No selection by dragging.
      return static_cast<QMouseEvent*>(event)->buttons() != Qt::NoButton;
    default:
      return false;
  }
}

void HistoryWindow::ChooseChannel(int channel, bool add) {
  if (add) {
    const OverlayChange change = OverlayChannel(channels_, channel);
    // OverlayChannel may refuse, for instance when the chart is full; the refusal is shown and
    // channels_ still takes whatever list it returns.
    if (!change.refusal.empty()) ShowStatus(QString::fromStdString(change.refusal));
    channels_ = change.channels;
  } else {
    channels_ = {channel};
  }
  ShowChannels();
  // The pass list's Min and Max follow the first channel, which is also the one whose limits are
  // marked.
  pass_model_->SetChannel(channels_.front());
  DrawView();
  RememberChoice();
}

void HistoryWindow::TakeRememberedChoice() {
  // The current state is the fallback, so anything not kept or unusable in the settings stays as
  // the controls already show it.
  const HistoryChoice choice = RememberedHistoryChoice({.period = HistoryPeriod::kAll,
                                                        .channels = channels_,
                                                        .from = from_->Time(),
                                                        .to = to_->Time()});
  channels_ = choice.channels;
  from_->SetTime(choice.from);
  to_->SetTime(choice.to);
  // Blocked so restoring the period does not fire currentIndexChanged, which would read the period
  // before the archive is open and write the choice straight back.
  const QSignalBlocker blocker(period_);
  period_->setCurrentIndex(static_cast<int>(choice.period));
  const bool between = choice.period == HistoryPeriod::kBetween;
  from_->setEnabled(between);
  to_->setEnabled(between);
}

void HistoryWindow::RememberChoice() const {
  RememberHistoryChoice({.period = static_cast<HistoryPeriod>(period_->currentIndex()),
                         .channels = channels_,
                         .from = from_->Time(),
                         .to = to_->Time()});
}

void HistoryWindow::ShowChannels() {
  // Blocked so setting the selection and current row does not come back as currentRowChanged into
  // ChooseChannel.
  const QSignalBlocker blocker(channel_list_);
  channel_list_->clearSelection();
  for (const int channel : channels_) channel_list_->item(channel)->setSelected(true);
  // NoUpdate moves the current row to the first channel without changing the selection just made;
  // channels_ must not be empty here.
  channel_list_->setCurrentRow(channels_.front(), QItemSelectionModel::NoUpdate);
}

void HistoryWindow::ReadPeriod() {
  if (!archive_) return;
  const auto period = static_cast<HistoryPeriod>(period_->currentIndex());
  const UtcSeconds now = std::chrono::floor<std::chrono::seconds>(seams_.now());
  // Without elements or a station place the passes are cut by gaps alone,
  // as before any orbit was known: nothing to tell. Elements may have come
  // since the last reading.
  std::optional<OrbitSky> sky = QuietOrbitSky(archive_path_, seams_.station_settings_path());
  // The cached orbit data is dropped when there is no sky now, none before, or a different one, so
  // predictions and shadows are worked out afresh.
  if (!sky || !sky_ || !sky->SameAs(*sky_)) {
    sky_ = std::move(sky);
    period_orbit_.reset();
  }
  std::optional<TimeRange> last_pass;
  if (period == HistoryPeriod::kLastPass) {
    auto last = archive_->LastPass();
    if (last.error) {
      ShowStatus(FromLocal(last.error->Message()));
      return;
    }
    last_pass = last.value;
    // The archive's last frames cut by gaps may hold more than one pass of the rule.
    if (sky_ && last_pass) {
      // The rule splits the archive's last run of frames by the passes predicted for it, and the
      // last of those passes is taken; a pass ending at 12:10:05 gives a range up to 12:10:06.
      const PassRule rule(sky_->PredictedPasses(*last_pass->from, *last_pass->to));
      const auto passes = archive_->Passes(*last_pass, rule);
      if (!passes.value.empty()) {
        last_pass =
            TimeRange{passes.value.back().start, passes.value.back().end + std::chrono::seconds{1}};
      }
    }
  }
  // PeriodRange gives nothing when the archive holds no pass for Last pass or when From is after
  // To, the two cases the status names below.
  const std::optional<TimeRange> range =
      PeriodRange(period, now, last_pass, from_->Time(), to_->Time());
  // The model is emptied before data_ goes, since it holds a span into data_'s passes.
  pass_model_->Show({}, channels_.front(), {});
  data_.reset();
  // Raising the generation makes pending read-ahead results stale and makes the reader reopen the
  // archive at its next job.
  ++generation_;
  // The watches are read now so that the state just read is not taken later for a change.
  for (SettingsWatch& watch : archive_watches_) watch.Changed();  // read now: no news
  chart_->ShowShadows({});
  pass_rule_ = {};
  if (!range) {
    chart_->Draw({}, channels_, {});
    ShowStatus(period == HistoryPeriod::kLastPass ? QStringLiteral("The archive holds no pass yet.")
                                                  : QStringLiteral("From is after To."));
    return;
  }
  const std::optional<TimeRange> predicted =
      sky_ ? PredictionSpan(*archive_, *range, now) : std::nullopt;
  if (predicted) {
    // The predicted passes are kept while the prediction span stays the same, and worked out again
    // only when it moves.
    if (!period_orbit_ || period_orbit_->predicted_span.from != predicted->from ||
        period_orbit_->predicted_span.to != predicted->to) {
      period_orbit_ =
          PeriodOrbit{*predicted, sky_->PredictedPasses(*predicted->from, *predicted->to), {}, {}};
    }
    pass_rule_ = PassRule(period_orbit_->predicted);
  }
  auto read = HistoryData::Read(*archive_, *range, kFrameBudget, pass_rule_);
  if (read.error) {
    chart_->Draw({}, channels_, {});
    ShowStatus(FromLocal(read.error->Message()));
    return;
  }
  data_ = std::move(read.value);
  if (period != HistoryPeriod::kBetween) {
    // From and To tell the period's times, and start from them when chosen.
    const std::optional<FrameTimes> times = data_->Times();
    // From shows the range's start, else the first frame's time, else now.
    from_->SetTime(range->from ? *range->from : times ? times->first : now);
    // As the chart's time axis: a period that reaches back from now ends now
    // at the earliest, all of the archive at its last frame.
    const UtcSeconds last = times ? times->last : now;
    // The range's end is exclusive, so To shows the second before it; a range with a start and no
    // end ends at the later of now and the last frame, and one with neither ends at the last
    // frame, or now when there are no frames.
    to_->SetTime(range->to     ? *range->to - std::chrono::seconds{1}
                 : range->from ? std::max(now, last)
                               : last);
  }
  data_->SetMinElevation(min_elevation_->value());
  // The minimum elevation matters only for predicted passes, so it is enabled only when the data
  // has them.
  min_elevation_->setEnabled(data_->Predicted());
  const TimeSpan whole = PeriodSpan(*range, data_->Times(), now);
  if (sky_) {
    // Chart times are seconds as doubles; they are rounded to the nearest second, so 100.6 becomes
    // 101.
    const auto second = [](double seconds) {
      return UtcSeconds{std::chrono::seconds{std::llround(seconds)}};
    };
    const TimeRange span{second(whole.from), second(whole.to)};
    if (!period_orbit_) period_orbit_.emplace();
    // Shadows are worked out only when the shown span changes, and kept as seconds since 1970 for
    // the chart.
    if (period_orbit_->shadow_span.from != span.from || period_orbit_->shadow_span.to != span.to) {
      period_orbit_->shadow_span = span;
      period_orbit_->shadows.clear();
      for (const TimeRange& shadow : sky_->ShadowTimes(*span.from, *span.to)) {
        period_orbit_->shadows.push_back(
            {static_cast<double>(shadow.from->time_since_epoch().count()),
             static_cast<double>(shadow.to->time_since_epoch().count())});
      }
    }
    chart_->ShowShadows(period_orbit_->shadows);
  }
  // The period must be set before DrawView, which draws whatever view the chart then holds.
  chart_->SetPeriod(whole);
  DrawView();
  ShowPasses();
}

void HistoryWindow::ShowPasses() {
  // Raising this generation drops any sources still being read for the previous list, and rows
  // wanted for it are forgotten.
  ++sources_generation_;
  sources_wanted_.clear();
  pass_model_->Show(
      data_->Passes(), channels_.front(),
      [this](std::size_t row, const HistoryPass& pass) -> std::optional<std::vector<std::string>> {
        // A pass of few frames has its sources read at once on this thread; a larger one is queued
        // for the reader and its row shows none until SetSources brings them.
        if (pass.frames <= kPassFramesReadAtOnce) return PassSources(*archive_, pass, pass_rule_);
        sources_wanted_.push_back(row);
        ReadSources();
        return std::nullopt;
      });
  // Heard passes are all passes but the missed ones.
  const std::size_t heard = data_->Passes().size() - static_cast<std::size_t>(std::ranges::count_if(
                                                         data_->Passes(), &HistoryPass::Missed));
  QString status = heard == 0 ? QStringLiteral("No frames in this period.")
                              : QString::fromStdString(FramesInPassesText(data_->Frames(), heard)) +
                                    QStringLiteral(", from ") + FromLocal(archive_path_);
  if (const std::string heard_text = data_->HeardText(); !heard_text.empty()) {
    status += QStringLiteral("; ") + QString::fromStdString(heard_text);
  }
  ShowStatus(status);
}

std::optional<SatellitePlace> HistoryWindow::SatelliteAt(UtcSeconds time) {
  // Outside the span the sky covers there is no place to give.
  if (!sky_ || !sky_->Covers(time)) return std::nullopt;
  return sky_->PlaceAt(time);
}

void HistoryWindow::DrawView() {
  if (!archive_ || !data_) return;
  // A changed archive is noticed before reading, so pieces read from the old file are not drawn.
  ForgetPiecesIfArchiveChanged();
  const TimeSpan view = chart_->View();
  const int columns = chart_->Columns();
  // Waits on the archive for a small read only: what is not at hand yet is
  // read ahead on the reader's thread and drawn when it comes.
  const auto samples = data_->SamplesFor(*archive_, channels_, view, columns, kFramesReadAtOnce);
  if (samples.error) {
    ShowStatus(FromLocal(samples.error->Message()));
    return;
  }
  // True when the level drawn is coarser or finer than the view wants, so TakePiece knows a later
  // piece may improve the drawing.
  drawn_short_ = data_->Level() != data_->ReadFor(view, columns).level;
  // The pass list follows the view: its first pass at the top.
  const std::size_t first_pass = data_->PassFrom(
      UtcSeconds{std::chrono::seconds{static_cast<long long>(std::floor(view.from))}});
  if (first_pass < data_->Passes().size()) {
    pass_list_->scrollTo(pass_model_->index(static_cast<int>(first_pass), 0),
                         QAbstractItemView::PositionAtTop);
  }
  std::vector<HistoryPoint> points = HistoryPoints(samples.value, view, columns);
  const int channel = channels_.front();
  // Limits are marked for the first channel only.
  const HistoryLimitMarks marks = MarkLimits(limits_.channels[channel], channel, points, 0);
  chart_->Draw(std::move(points), channels_, marks);
  ReadAhead();
}

HistoryReader& HistoryWindow::Reader() {
  // Made on first use; OpenArchive and hideEvent drop it, and the next Ask makes a new one.
  if (!reader_) reader_ = std::make_unique<HistoryReader>(archive_path_);
  return *reader_;
}

void HistoryWindow::ReadAhead() {
  // One read ahead is in flight at a time, and none while the window is hidden or there is no
  // archive path.
  if (reading_ || !data_ || archive_path_.empty() || !isVisible()) return;
  const std::optional<HistoryRead> next =
      NextReadAhead(*data_, chart_->View(), chart_->Columns(), chart_->Bounds(), kZoomPerStep);
  if (!next) return;
  reading_ = true;
  // The job captures copies of the range, read and channels, not data_, since it runs on the
  // reader's thread; only the callback it returns, run on this thread, touches the window.
  Reader().Ask(generation_, [this, generation = generation_, period = data_->Range(), read = *next,
                             channels = channels_](const Archive* archive,
                                                   const std::optional<FileError>& error) {
    // Sampled there too: some 40 000 frames cost the window's thread a few ms.
    auto piece = std::make_shared<ArchiveResult<HistoryPiece>>(
        archive ? ReadHistoryPiece(*archive, period, read, channels)
                : ArchiveResult<HistoryPiece>{{}, error});
    return std::function<void()>(
        [this, generation, piece] { TakePiece(generation, std::move(*piece)); });
  });
}

void HistoryWindow::ReadSources() {
  // One sources read is in flight at a time; rows wanted meanwhile gather in sources_wanted_ and
  // are sent when the current read returns.
  if (reading_sources_ || sources_wanted_.empty() || !data_ || archive_path_.empty() ||
      !isVisible()) {
    return;
  }
  std::vector<std::pair<std::size_t, HistoryPass>> wanted;
  // The passes are copied so the reader's thread never touches data_.
  for (const std::size_t row : sources_wanted_) wanted.emplace_back(row, data_->Passes()[row]);
  sources_wanted_.clear();
  reading_sources_ = true;
  // generation_ selects the archive connection, while sources_generation_ decides whether the
  // answer still fits the list.
  Reader().Ask(generation_, [this, generation = sources_generation_, wanted = std::move(wanted),
                             rule = pass_rule_](const Archive* archive,
                                                const std::optional<FileError>&) {
    // Those that cannot be read are shown as none, as at once.
    auto found = std::make_shared<std::vector<std::vector<std::string>>>();
    for (const auto& [row, pass] : wanted) {
      found->push_back(archive ? PassSources(*archive, pass, rule) : std::vector<std::string>{});
    }
    return std::function<void()>([this, generation, wanted, found] {
      // Cleared even for a stale answer, so the next wanted rows can be asked for.
      reading_sources_ = false;
      if (generation == sources_generation_) {
        for (std::size_t i = 0; i < wanted.size(); ++i) {
          pass_model_->SetSources(wanted[i].first, std::move((*found)[i]));
        }
      }
      // Sends any rows that were wanted while this read was under way.
      ReadSources();
    });
  });
}

void HistoryWindow::TakePiece(std::uint64_t generation, ArchiveResult<HistoryPiece> piece) {
  reading_ = false;
  // A stale piece is dropped, and a read ahead is asked for the current data and view instead.
  if (generation != generation_ || !data_) {
    ReadAhead();
    return;
  }
  // With reading_ already cleared and no new ask, the failed read is tried again from the next
  // DrawView.
  if (piece.error) {
    // Asked again at the next step, not at once.
    ShowStatus(FromLocal(piece.error->Message()));
    return;
  }
  data_->Keep(std::move(piece.value));
  const TimeSpan view = chart_->View();
  // The chart is redrawn only when it was drawn short and the pieces now hold the level the view
  // wants; otherwise the next piece is asked for.
  if (drawn_short_ && data_->Holds(data_->ReadFor(view, chart_->Columns()).level, view)) {
    DrawView();
  } else {
    ReadAhead();
  }
}

void HistoryWindow::ForgetPiecesIfArchiveChanged() {
  bool changed = false;
  // The call is written before the ||, so every watch is read even once a change has been found.
  for (SettingsWatch& watch : archive_watches_) changed = watch.Changed() || changed;
  if (!changed) return;
  // A new generation drops pieces still coming from the old file and makes the reader reopen the
  // archive.
  ++generation_;
  data_->ForgetPieces();
}

void HistoryWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Reading ahead and reading sources stop while hidden; showing the window resumes them,
  // including rows wanted before it was hidden.
  ReadAhead();
  ReadSources();
}

void HistoryWindow::hideEvent(QHideEvent* event) {
  // The reader is dropped with its queue, and both generations are raised so nothing asked before
  // the hide is taken afterwards.
  reader_.reset();
  reading_ = false;
  reading_sources_ = false;
  ++sources_generation_;
  ++generation_;
  QWidget::hideEvent(event);
}

void HistoryWindow::LoadPass(std::size_t index) {
  if (!archive_ || !data_ || index >= data_->Passes().size()) return;
  const HistoryPass& pass = data_->Passes()[index];
  if (pass.Missed()) {
    ShowStatus(QStringLiteral("Pass %1 was predicted, and no frame was heard: nothing to load.")
                   .arg(index + 1));
    return;
  }
  // The log covers the pass up to one second past its end, the same closed range as PassSources.
  const auto log = PassLog(*archive_, {pass.start, pass.end + std::chrono::seconds{1}});
  if (log.error) {
    ShowStatus(FromLocal(log.error->Message()));
    return;
  }
  // Its reports go where recorded logs go.
  const QString path = QDir(RememberedRecordFolder()).filePath(FromLocal(PassLogName(pass.start)));
  ShowStatus(QStringLiteral("Pass %1 loaded into the main window as %2").arg(index + 1).arg(path));
  emit PassChosen(path, QByteArray(log.value.data(), static_cast<qsizetype>(log.value.size())));
}

void HistoryWindow::RemovePass() {
  // The row is -1 when no pass is current, which the check below turns into a prompt.
  const int row = pass_list_->currentIndex().row();
  if (!archive_ || !data_ || row < 0 || static_cast<std::size_t>(row) >= data_->Passes().size()) {
    ShowStatus(QStringLiteral("Choose the pass to remove in the list first."));
    return;
  }
  const HistoryPass& pass = data_->Passes()[static_cast<std::size_t>(row)];
  if (pass.Missed()) {
    ShowStatus(QStringLiteral("Pass %1 was predicted, and no frame was heard: nothing to remove.")
                   .arg(row + 1));
    return;
  }
  const std::optional<QString> told = ForgetPass(archive_path_, pass.start, pass_rule_, seams_);
  // When ForgetPass gives no text, the window is left as it was.
  if (!told) return;
  // A reader may go on reading the file as it was when opened.
  archive_.reset();
  Refresh();
  ShowStatus(*told);
}

void HistoryWindow::ExportCsv() {
  if (!archive_ || !data_) return;
  const std::optional<QString> path =
      seams_.choose_csv_file(SuggestedPath(chart_->View(), QStringLiteral(".csv")));
  if (!path) return;
  SatellitePlaceAt sky;
  // The CSV gets the satellite's place only when an orbit is known.
  if (sky_) sky = [this](UtcSeconds time) { return SatelliteAt(time); };
  const auto csv = HistoryCsv(*archive_, *data_, channels_, chart_->View(), sky);
  if (csv.error) {
    ShowStatus(FromLocal(csv.error->Message()));
    return;
  }
  // WriteWholeFile returns an error only on failure.
  if (const auto error = WriteWholeFile(Local(*path), csv.value)) {
    ShowStatus(FromLocal(error->Message()));
    return;
  }
  ShowStatus(*path + QStringLiteral(" has been written"));
}

void HistoryWindow::SaveChartAs() {
  if (const std::optional<QString> path =
          seams_.choose_chart_file(SuggestedPath(chart_->View(), QStringLiteral(".png")))) {
    const std::string station_path = seams_.station_settings_path();
    // Without a station settings path the heading has no callsign.
    const std::string callsign =
        station_path.empty() ? std::string() : ReadStationSettings(station_path).settings.callsign;
    // SaveChart returns the text to show, whether the chart was saved or not.
    ShowStatus(SaveChart(
        *chart_, *path,
        QString::fromStdString(HistoryChartHeading(channels_, chart_->View(), callsign))));
  }
}

void HistoryWindow::ShowStatus(const QString& text) {
  // The same text goes to the tooltip and the accessible description, so a message longer than the
  // label can still be read in full.
  status_->setText(text);
  status_->setToolTip(text);
  status_->setAccessibleDescription(text);
}

}  // namespace zarvo
