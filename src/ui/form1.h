#pragma once

#include <QCheckBox>
#include <QGroupBox>
#include <QImage>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <chrono>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "commands/command_seams.h"
#include "commands/live_command.h"
#include "commands/open_command.h"
#include "commands/snapshot_command.h"
#include "commands/station_host.h"
#include "commands/window_alerts.h"
#include "config/conf_ini.h"
#include "decoder/frame_table.h"
#include "decoder/log_loader.h"
#include "limits/health_limits.h"
#include "limits/table_checks.h"
#include "station/settings_watch.h"
#include "ui/preferences_dialog.h"

class QKeyEvent;

namespace zarvo {

class AlertsWindow;
class ChannelGrid;
class HistoryWindow;
class InfoWindow;
class LimitsWindow;
class LoadProgressBar;
class ManualWindow;
class OrbitWatch;
class ShareIndicator;
class TrendChart;

// The main window: the channel grid of the power system, the trend chart,
// the status line, the frame selector and the menus. It owns the program's
// state: the frame table, the loaded files and the selected channel.
class Form1 : public QMainWindow, private LiveView, private SnapshotView {
  Q_OBJECT

 public:
  // `program_folder` may hold conf.ini (else the user's is read, as the
  // seams name it) and is the default snapshot folder unless the seams name
  // another.
  Form1(CommandSeams seams, QString program_folder, QWidget* parent = nullptr);
  ~Form1() override;

  void InitChannelLabels();
  void ShowFrame();
  void SelectChannel(int channel);
  // A Ctrl+click on a channel: overlays it on the chart, or takes it off
  // again; the status line tells when it cannot be added.
  void OverlayChannel(int channel);
  void DrawChart(int channel);
  // The frame selector's change: shows the frame it points at.
  void HScroll1_Change();
  // Brings the selector's range and the counter up to the frame count and
  // shows the frame it points at.
  void RefreshFramePosition();

  const FrameTable& Frames() const { return table_; }
  const LoadedFiles& Files() const { return files_; }
  int SelectedChannel() const { return selected_channel_; }
  // The channels on the chart, the selected one first; empty before any selection.
  const std::vector<int>& PlottedChannels() const { return plotted_channels_; }
  const QString& ImagePath() const { return snapshot_.image_path; }
  // The conf.ini read at start, which Preferences writes; the user's when
  // there was none.
  const std::string& ConfIniFile() const { return conf_ini_path_; }

  // Loads `paths` as one "Open Kissfile" with those files chosen would: the
  // files named on the command line or dropped on the window.
  void OpenLogFiles(const QStringList& paths);

  // The health limits read at start; none when the file was refused.
  const HealthLimits& Limits() const { return limits_; }
  // "Limits…": the channels out of limits at the frame shown and in the load.
  void ShowLimits();
  // View → "History…": the archive over time; a pass chosen there is loaded here.
  void ShowHistory();
  // Brings the window forward at the frame and channel of an alert.
  void ShowAlert(const AlertEvent& event);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void Form_Load();
  void BuildMenus();
  void BuildLiveMenuItems(QMenu* file_menu);
  // The alerts of live reception, and View → Alerts.
  void BuildAlerts(QMenu* view_menu);
  // File → Open Recent: the last loads, newest first.
  void BuildRecentMenu();
  // Left/Right one frame, PgUp/PgDn ten, Home/End the first and the last;
  // false for any other key.
  bool StepFrames(const QKeyEvent& key);
  // Ends live reception, loads as `load` does, then keeps the folder of the
  // load for the file dialog.
  void RunOpen(const std::function<void()>& load);
  void BuildChartBox(QWidget* client);
  void BuildBottomRow(QWidget* client);
  // Reads conf.ini and applies it.
  void ApplyConfiguration();
  void ApplySettings(const ConfSettings& settings);
  // Keeps the status line's text at its front for a few seconds, whatever
  // comes meanwhile (a live packet's news), so that it can be read.
  void HoldStatusForAWhile();
  void ShowInfo();
  // Edit → Preferences…: a dialog whose OK saves and applies at once.
  void ShowPreferences();
  void SavePreferences(const Preferences& chosen, const Preferences& shown);
  // Reads the station.ini the seams name; a file refused is not used at all.
  void ReadStation();
  // Queues live frames for, and shares with, the destinations the station
  // settings enable, while frames are kept in the archive.
  void ApplyStation();
  // "Send the refused again": what the destinations refused is queued again.
  void RetryRefusedFrames();
  // The progress bar and the sharing line below the window, shown while
  // either has something to tell.
  void BuildStatusArea();
  // Reads the limits file the seams name; a file refused is not used at all.
  void ReadLimits();
  void AskStaleAfter();
  // The checks of the table's frames not checked yet, after a load or new frames.
  void RecheckLimits();
  void ShowLimitStates(int frame_number, const FrameRecord& record);
  void UpdateLimitsWindow();
  // The user has seen the channel's news: clicked it, or opened the list.
  void MarkLimitsSeen(std::optional<int> channel);
  void ShowTitleAndStatus();
  void SaveChartAs();
  // What the grid's value boxes show, for the report's table.
  std::array<std::string, kChannelCount> ShownTexts() const;

  // LiveView and SnapshotView
  void PrepareNewLoad() override;
  void ShowStatus(const QString& text) override;
  void SetBusy(bool busy) override;
  void FileLoaded() override;
  void ShowLoadProgress(int log, int logs, double log_fraction) override;
  void EndLoadProgress() override;
  bool LoadCancelRequested() override;
  void FramesArrived() override;
  void FrameReceived(int frame_number, std::string_view payload_text) override;
  void ClearShownLoad() override;
  void LimitChanged(int channel, bool worse, const QString& text) override;
  void ShowStale(bool stale) override;
  void SetSnapshotControlsVisible(bool visible) override;
  QImage GrabClientArea() override;

  CommandSeams seams_;
  QString program_folder_;
  FrameTable table_;
  LogLoader loader_{table_};
  LoadedFiles files_;
  int selected_channel_ = 0;
  int frame_before_click_ = 1;  // shown again when the click was half a double click
  std::vector<int> plotted_channels_;
  SnapshotSettings snapshot_;
  std::string conf_ini_path_;
  ConfSettings conf_;  // as read or last saved
  std::string station_path_;
  StationSettings station_;  // as read or last saved
  std::optional<SettingsWatch> station_watch_;

  HealthLimits limits_;
  std::string limits_path_;
  StationArchive archive_{seams_.archive_path()};
  std::optional<std::string> limits_error_;
  TableChecks limit_checks_;
  // A change of limits during reception stays at the front of the status
  // line until the user has seen it, whatever else the line tells meanwhile.
  QString held_note_;
  int held_note_channel_ = -1;
  std::set<int> unseen_worse_;  // channels that turned yellow or red, not yet seen
  // A refused limits file is told before the rest until the user opens the
  // list of limits, so that the first load's news does not hide it.
  QString limits_refusal_;
  QString passing_note_;
  QTimer* passing_note_timer_ = nullptr;
  QString status_text_;

  QWidget* client_ = nullptr;
  ChannelGrid* Frame2 = nullptr;
  QGroupBox* Frame1 = nullptr;
  TrendChart* MSChart1 = nullptr;
  QCheckBox* Check1 = nullptr;
  QPushButton* Command1 = nullptr;
  QLineEdit* Text4 = nullptr;
  QLineEdit* Text2 = nullptr;
  QScrollBar* HScroll1 = nullptr;
  QMenu* recent_menu_ = nullptr;
  LoadProgressBar* load_progress_ = nullptr;
  StationHost* station_host_ = nullptr;
  ShareIndicator* share_ = nullptr;
  QToolButton* retry_refused_ = nullptr;
  QPointer<InfoWindow> info_;
  QPointer<ManualWindow> manual_;
  QPointer<LimitsWindow> limits_window_;
  QPointer<HistoryWindow> history_;
  OrbitWatch* orbit_ = nullptr;
  LiveCommand* live_ = nullptr;
  WindowAlerts* alerts_ = nullptr;
  AlertsWindow* alerts_window_ = nullptr;
};

}  // namespace zarvo
