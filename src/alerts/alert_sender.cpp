/*
 * Builds the delivery routes once, from a copy of the settings: a command route when a program is
 * set, and a web hook route only when there is both an address and a client factory. Send passes
 * on only the kinds the settings want; SendAlways skips that filter.
 */
#include "alerts/alert_sender.h"

namespace zarvo {

AlertSender::AlertSender(const AlertSettings& settings, const HttpClientFactory& make_client,
                         AlertNoteCallback on_note, AlertTiming timing)
    : settings_(settings) {
  if (!settings_.command.empty()) {
    command_ = std::make_unique<CommandAlerts>(settings_.command, on_note, timing.command);
  }
  if (!settings_.webhook.empty() && make_client) {
    webhook_ = std::make_unique<WebhookAlerts>(settings_.webhook, make_client, on_note,
                                               std::move(timing.webhook));
  }
}

void AlertSender::Send(const AlertEvent& event) {
  if (settings_.Wants(event.kind)) SendAlways(event);
}

void AlertSender::SendAlways(const AlertEvent& event) {
  if (command_) command_->Send(event);
  if (webhook_) webhook_->Send(event);
}

}  // namespace zarvo
