#pragma once

#include <QObject>
#include <QString>
#include <memory>

#include "alerts/alert_sender.h"
#include "commands/command_seams.h"
#include "limits/health_limits.h"
#include "live/live_alerts.h"
#include "live/live_session.h"
#include "share/share_status.h"
#include "share/station_settings.h"

namespace zarvo {

// The window's alerts: while a live session runs, its LiveAlerts with the
// [alerts] of station.ini, each event shown on the desktop (when asked for)
// and handed to the list, the command and the web hook. New settings take
// over at once, for the session under way too.
class WindowAlerts : public QObject {
  Q_OBJECT

 public:
  WindowAlerts(const CommandSeams& seams, QObject* parent = nullptr);
  ~WindowAlerts() override;

  // The station settings as read or saved; what cannot be used is told once.
  void Apply(const StationSettings& station);
  // The limits the sessions watch.
  void SetLimits(const HealthLimits& limits);
  // A session began; it outlives the attachment (Detach before it ends).
  void Attach(LiveSession& session);
  void Detach();
  void SharingChanged(const ShareStatus& status);
  // Sends a test event through the ways `station` chooses, whatever its
  // events; it is delivered on threads of their own.
  void SendTest(const StationSettings& station);

 signals:
  // Each alert told, as it is told.
  void Alerted(const zarvo::AlertEvent& event);
  // The user clicked the desktop's notification of `event`.
  void ShowRequested(const zarvo::AlertEvent& event);
  // A setting that cannot be used, or a change in how alerts are delivered.
  void Note(const QString& note);

 private:
  void Restart();
  void Notify(const AlertEvent& event, const AlertSettings& settings);
  std::unique_ptr<AlertSender> MakeSender(const AlertSettings& settings);

  const CommandSeams& seams_;
  StationSettings::Alerts given_;
  std::string callsign_;
  AlertSettings settings_;
  bool applied_ = false;
  HealthLimits limits_;
  LiveSession* session_ = nullptr;
  std::unique_ptr<LiveAlerts> live_alerts_;
  std::unique_ptr<AlertSender> test_sender_;  // the last test's, until the next
};

}  // namespace zarvo
