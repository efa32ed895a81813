#pragma once

#include <QObject>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>

#include "alerts/alert_sender.h"
#include "alerts/limit_alerts.h"
#include "alerts/pass_alerts.h"
#include "alerts/sharing_alerts.h"
#include "alerts/silence_alerts.h"
#include "live/live_session.h"

namespace zarvo {

// The alerts of one live session: its limit changes (no flood), the silence
// of its source, the predicted passes and the sharing's state, each event
// the settings ask for handed to `on_alert` (the window's list and desktop)
// and to the sender (command and web hook) when there is one. Runs in the
// event loop; nothing in it waits for a delivery.
class LiveAlerts : public QObject {
  Q_OBJECT

 public:
  using AlertCallback = std::function<void(const AlertEvent& event)>;

  // `limits`: those the session watches; `predict`: none without elements.
  LiveAlerts(LiveSession& session, const AlertSettings& settings, const HealthLimits& limits,
             PassPrediction predict, std::unique_ptr<AlertSender> sender, Clock clock,
             AlertCallback on_alert = {}, QObject* parent = nullptr);
  ~LiveAlerts() override;

  // The limits the session watches, read anew.
  void SetLimits(const HealthLimits& limits) { limit_alerts_.SetLimits(limits); }
  // The sharing's new state, for `sharing` events.
  void SharingChanged(const ShareStatus& status);
  // Looks at the clock now: silence and passes (a timer does so every second).
  void Poll();

 private:
  void Tell(const AlertEvent& event);
  UtcSeconds Now() const;

  LiveSession& session_;
  AlertSettings settings_;
  Clock clock_;
  std::unique_ptr<AlertSender> sender_;
  AlertCallback on_alert_;
  LimitAlerts limit_alerts_;
  SilenceAlerts silence_alerts_;
  SharingAlerts sharing_alerts_;
  std::optional<PassAlerts> pass_alerts_;
  QTimer poll_timer_;
};

}  // namespace zarvo
