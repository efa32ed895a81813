#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <chrono>
#include <memory>
#include <string>

#include "commands/command_seams.h"
#include "commands/open_command.h"
#include "commands/station_host.h"
#include "commands/window_alerts.h"
#include "decoder/log_loader.h"
#include "limits/health_limits.h"
#include "live/live_session.h"

namespace zarvo {

// What live reception needs from the main window beyond what a load needs.
class LiveView : public LoadView {
 public:
  // Frames were added to the table: the selector's range, the counter, the
  // grid and the chart follow. The shown frame moves on to the newest only
  // when it was the last one (or there was none), as a terminal scrolls only
  // at its bottom.
  virtual void FramesArrived() = 0;
  // Each telemetry frame as it is fed, before FramesArrived tells of a burst:
  // its number in the table (0 when not kept) and its payload text.
  virtual void FrameReceived(int frame_number, std::string_view payload_text) = 0;
  // A live load starts empty: the counter, the chart and the status line's
  // news of the load before go as the grid's values do, rather than stand
  // beside "0 packets".
  virtual void ClearShownLoad() = 0;
  // A channel's state changed at a frame received, told as LimitStatusText
  // tells it; `worse` when it turned yellow or red.
  virtual void LimitChanged(int channel, bool worse, const QString& text) = 0;
  // The state of live reception as the session tells it (its source, the
  // packets, the last one's time, the archive); "" before any.
  virtual void ShowReception(const QString& text) = 0;
  // No packet has come for longer than the user allows (`stale`), or one has
  // come again, or listening ended.
  virtual void ShowStale(bool stale) = 0;
};

// "Listen to TNC…", "Follow Kissfile…" and "Stop listening": the window's
// view of a LiveSession. The load grows as packets arrive from a TNC
// (recorded to a new log in the chosen folder, which becomes CurrentFile) or
// as another program appends to a log; the window shows the session's
// state apart from the status line.
class LiveCommand : public QObject {
  Q_OBJECT

 public:
  // Every frame received goes to the station's archive while it keeps them.
  LiveCommand(LiveView& view, LogLoader& loader, LoadedFiles& files, const CommandSeams& seams,
              StationHost* station = nullptr, QObject* parent = nullptr);
  ~LiveCommand() override;

  void MenuFileListen();
  void MenuFileFollow();
  void MenuFileStopListening();
  // Starts listening as chosen in the dialog.
  void Listen(const ListenRequest& request);
  bool Active() const { return session_ && session_->Active(); }

  // The alerts of every session from now on (none: no alerts).
  void SetAlerts(WindowAlerts* alerts);
  // The limits the session under way and every one after it watch.
  void SetLimits(const HealthLimits& limits, const std::string& decimal_separator);
  // After how long without a packet the values are stale; zero: never.
  void SetStaleAfter(std::chrono::minutes stale_after);

 signals:
  void ActiveChanged(bool active);

 private:
  void Begin(LiveSource source);
  void StartLoad();
  void OnFed(bool kept);
  void ShowArrivals();
  void ShowLiveStatus();
  // Runs each second while listening: the time since the last packet.
  void Tick();
  void CheckStale();
  void HandFramesToStation();

  LiveView& view_;
  LogLoader& loader_;
  LoadedFiles& files_;
  const CommandSeams& seams_;
  StationHost* station_;
  QPointer<WindowAlerts> alerts_;
  std::unique_ptr<LiveSession> session_;
  bool first_frame_pending_ = true;  // the first frame selects the battery voltage
  bool arrivals_pending_ = false;    // frames kept that the window does not show yet
  HealthLimits limits_;
  std::string decimal_separator_ = ".";
  std::chrono::minutes stale_after_{0};
  bool stale_ = false;
  QTimer* tick_;
};

}  // namespace zarvo
