#pragma once

#include <memory>
#include <optional>

#include "alerts/alert_settings.h"
#include "alerts/command_alerts.h"
#include "alerts/webhook_alerts.h"

namespace zarvo {

struct AlertTiming {
  CommandAlertTiming command;
  WebhookAlertTiming webhook;
};

// Hands each event the settings ask for to the command and the web hook,
// which deliver it on threads of their own: Send never waits.
class AlertSender {
 public:
  AlertSender(const AlertSettings& settings, const HttpClientFactory& make_client,
              AlertNoteCallback on_note, AlertTiming timing = {});

  const AlertSettings& Settings() const { return settings_; }
  // Whether any event goes anywhere but the desktop.
  bool SendsAnywhere() const { return command_ || webhook_; }
  void Send(const AlertEvent& event);
  // Sends `event` whatever the settings' events: "Send a test alert".
  void SendAlways(const AlertEvent& event);

 private:
  AlertSettings settings_;
  std::unique_ptr<CommandAlerts> command_;
  std::unique_ptr<WebhookAlerts> webhook_;
};

}  // namespace zarvo
