#pragma once

#include <QObject>
#include <QString>
#include <memory>

#include "commands/command_seams.h"
#include "commands/open_command.h"
#include "decoder/log_loader.h"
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
};

// "Listen to TNC…", "Follow Kissfile…" and "Stop listening": the window's
// view of a LiveSession. The load grows as packets arrive from a TNC
// (recorded to a new log in the chosen folder, which becomes CurrentFile) or
// as another program appends to a log; the status line shows the session's
// status.
class LiveCommand : public QObject {
  Q_OBJECT

 public:
  LiveCommand(LiveView& view, LogLoader& loader, LoadedFiles& files, const CommandSeams& seams,
              QObject* parent = nullptr);
  ~LiveCommand() override;

  void MenuFileListen();
  void MenuFileFollow();
  void MenuFileStopListening();
  // Starts listening as chosen in the dialog.
  void Listen(const ListenRequest& request);
  bool Active() const { return session_ && session_->Active(); }

 signals:
  void ActiveChanged(bool active);

 private:
  void Begin(LiveSource source);
  void StartLoad();
  void OnFed(bool kept);
  void ShowArrivals();
  void ShowLiveStatus();

  LiveView& view_;
  LogLoader& loader_;
  LoadedFiles& files_;
  const CommandSeams& seams_;
  std::unique_ptr<LiveSession> session_;
  bool first_frame_pending_ = true;  // the first frame selects the battery voltage
  bool arrivals_pending_ = false;    // frames kept that the window does not show yet
};

}  // namespace zarvo
