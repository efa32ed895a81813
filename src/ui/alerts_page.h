#pragma once

#include <QString>
#include <array>
#include <functional>

#include "alerts/alert_event.h"
#include "share/station_settings.h"
#include "ui/preferences_dialog.h"

class QCheckBox;
class QLabel;
class QLineEdit;

namespace zarvo {

// Preferences' "Alerts": the [alerts] of station.ini (the events, the
// desktop, the command, the web hook and the times) and "Send a test alert",
// which hands what the page shows to `send_test` and returns at once. The
// web hook's address may hold a token: it is typed hidden, and only its host
// is shown.
class AlertsPage : public PreferencesPage {
 public:
  AlertsPage(const StationSettings& settings, AlertTester send_test);

  QString Title() const override { return QStringLiteral("Alerts"); }
  void Store(Preferences& preferences) const override;

 private:
  StationSettings::Alerts Shown() const;
  void ShowWebhookHost();

  AlertTester send_test_;
  StationSettings opened_;
  std::array<QCheckBox*, std::size(kAlertKinds)> events_{};
  QCheckBox* desktop_;
  QLineEdit* command_;
  QLineEdit* webhook_;
  QLabel* webhook_host_;
  QLineEdit* aos_lead_;
  QLineEdit* min_elevation_;
  QLineEdit* silence_;
  QLabel* test_note_;
};

}  // namespace zarvo
