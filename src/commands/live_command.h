#pragma once

#include <QObject>
#include <QString>
#include <memory>

#include "commands/command_seams.h"
#include "commands/open_command.h"
#include "decoder/log_loader.h"
#include "live/live_reception.h"
#include "live/log_follower.h"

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

// "Listen to TNC…", "Follow Kissfile…" and "Stop listening": a load that
// grows as packets arrive from a TNC (recorded to a new log in the chosen
// folder, which becomes CurrentFile) or as another program appends to a log.
// Every frame goes through the load path into the frame table.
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
  bool Active() const { return reception_ || follower_; }

 signals:
  void ActiveChanged(bool active);

 private:
  void StartLoad(const QString& current_file);
  void Feed(const QByteArray& bytes);
  void ShowArrivals();
  void ShowLiveStatus();

  LiveView& view_;
  LogLoader& loader_;
  LoadedFiles& files_;
  const CommandSeams& seams_;
  std::unique_ptr<LiveReception> reception_;
  std::unique_ptr<LogFollower> follower_;
  bool first_frame_pending_ = true;  // the first frame selects the battery voltage
  bool arrivals_pending_ = false;    // frames kept that the window does not show yet
  QString state_note_;               // the link's or the follower's last news
  QString last_stamp_;
};

}  // namespace zarvo
