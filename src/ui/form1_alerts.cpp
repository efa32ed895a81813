// The main window's part in alerts: the alerts of its live reception, the
// list under View → Alerts, and showing the frame and channel of an alert.
#include "commands/station_host.h"
#include "commands/window_alerts.h"
#include "decoder/utc_time.h"
#include "ui/alerts_window.h"
#include "ui/channel_grid.h"
#include "ui/form1.h"
#include "ui/window_limits.h"

namespace zarvo {

void Form1::BuildAlerts(QMenu* view_menu) {
  alerts_ = new WindowAlerts(seams_, this);
  alerts_window_ = new AlertsWindow(this);
  live_->SetAlerts(alerts_);
  connect(alerts_, &WindowAlerts::Alerted, alerts_window_, &AlertsWindow::Add);
  connect(alerts_, &WindowAlerts::ShowRequested, this, &Form1::ShowAlert);
  connect(alerts_window_, &AlertsWindow::AlertChosen, this, &Form1::ShowAlert);
  connect(alerts_, &WindowAlerts::Note, this, &Form1::ShowStatus);
  connect(station_host_, &StationHost::StatusChanged, alerts_, [this](const StationStatus& status) {
    if (status.sharing) alerts_->SharingChanged(*status.sharing);
  });

  QAction* show = view_menu->addAction(QStringLiteral("Alerts…"));
  show->setObjectName(QStringLiteral("MenuViewAlerts"));
  connect(show, &QAction::triggered, this, [this] {
    alerts_window_->show();
    alerts_window_->raise();
    alerts_window_->activateWindow();
  });
}

void Form1::ShowAlert(const AlertEvent& event) {
  if (isMinimized()) showNormal();
  raise();
  activateWindow();
  if (!event.limit) return;
  const int frame = event.limit->frame_number;
  // The frame is the alert's while the table holds it: not gone beyond the
  // newest 1000, nor replaced by another load, whose frame of that number
  // was received at another time.
  const bool held = frame >= table_.FirstFrame() && frame <= table_.FrameCount() && frame > 0;
  const std::optional<UtcSeconds> stamp =
      held ? StampUtc(table_.Frames(frame).Stamp()) : std::nullopt;
  if (held && (!stamp || *stamp == event.utc)) {
    RefreshFramePosition();  // frames just arrived may not be in its range yet
    HScroll1->setValue(frame);
  } else {
    ShowStatus(QStringLiteral("the frame of the alert at %1 UTC is no longer loaded")
                   .arg(QString::fromStdString(UtcStampText(event.utc))));
  }
  const int channel = event.limit->channel;
  limits_->Seen(channel);
  SelectChannel(channel);
  Frame2->MarkSelected(channel);
}

}  // namespace zarvo
