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
#include <string>
#include <vector>

#include "commands/command_seams.h"
#include "commands/live_command.h"
#include "commands/open_command.h"
#include "commands/snapshot_command.h"
#include "commands/station_archive.h"
#include "config/conf_ini.h"
#include "decoder/frame_table.h"
#include "decoder/log_loader.h"
#include "limits/health_limits.h"
#include "ui/preferences_dialog.h"

class QKeyEvent;

namespace zarvo {

class AlertsWindow;
class ChannelGrid;
class HistoryWindow;
class InfoWindow;
class ManualWindow;
class OrbitWatch;
class StationHost;
class StationSharing;
class StatusArea;
class StatusLine;
class TrendChart;
class WindowAlerts;
class WindowLimits;

// The main window: the channel grid of the power system, the trend chart,
// the status line, the frame selector, the status area and the menus. It
// owns the program's state (the frame table, the loaded files and the
// selected channel) and composes the parts that do each job: the limits
// (WindowLimits), the station's sharing (StationSharing), live reception
// (LiveCommand) and the alerts (WindowAlerts).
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

  // The health limits in use: none while the file was refused from the start.
  const HealthLimits& Limits() const;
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
  // The health limits, read from the file the seams name and followed.
  void BuildLimits();
  // The progress bar, the sharing and the state of live reception below the
  // window, shown while any has something to tell.
  void BuildStatusArea();
  // Reads conf.ini and applies it.
  void ApplyConfiguration();
  void ApplySettings(const ConfSettings& settings);
  void ShowInfo();
  // Edit → Preferences…: a dialog whose OK saves and applies at once.
  void ShowPreferences();
  void SavePreferences(const Preferences& chosen, const Preferences& shown);
  void AskStaleAfter();
  // The title marks channels turned yellow or red unseen; the status area
  // holds the limit news, the status line a refused limits file.
  void ShowLimitNews();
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
  void ShowReception(const QString& text) override;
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
  StationArchive archive_{seams_.archive_path()};

  QWidget* client_ = nullptr;
  ChannelGrid* Frame2 = nullptr;
  QGroupBox* Frame1 = nullptr;
  TrendChart* MSChart1 = nullptr;
  QCheckBox* Check1 = nullptr;
  QPushButton* Command1 = nullptr;
  StatusLine* Text4 = nullptr;
  QLineEdit* Text2 = nullptr;
  QScrollBar* HScroll1 = nullptr;
  QMenu* recent_menu_ = nullptr;
  StatusArea* status_area_ = nullptr;
  WindowLimits* limits_ = nullptr;
  StationHost* station_host_ = nullptr;
  StationSharing* sharing_ = nullptr;
  QPointer<InfoWindow> info_;
  QPointer<ManualWindow> manual_;
  QPointer<HistoryWindow> history_;
  OrbitWatch* orbit_ = nullptr;
  LiveCommand* live_ = nullptr;
  WindowAlerts* alerts_ = nullptr;
  AlertsWindow* alerts_window_ = nullptr;
};

}  // namespace zarvo
