#pragma once

#include <QString>
#include <memory>
#include <vector>

#include "share/connection_check.h"
#include "share/http_client.h"
#include "share/station_settings.h"
#include "ui/preferences_dialog.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QThread;

namespace zarvo {

// Preferences' "Station and sharing": the fields of station.ini, what keeps
// the enabled destinations from use (shown when OK is pressed), and "Test
// connection", which asks the servers on a thread of its own so that the
// dialog stays responsive meanwhile.
class StationPage : public PreferencesPage {
 public:
  StationPage(const StationSettings& settings, HttpClientMaker make_client);
  // Ends a test under way at once.
  ~StationPage() override;

  QString Title() const override { return QStringLiteral("Station and sharing"); }
  void Store(Preferences& preferences) const override;
  bool Acceptable() override;

 private:
  StationSettings Shown() const;
  void TestConnections();
  void ShowChecks();

  HttpClientMaker make_client_;
  // As the page was opened: what it has no field for (the altitude, the
  // orbit) goes back unchanged.
  StationSettings opened_;
  QLineEdit* callsign_;
  QLineEdit* latitude_;
  QLineEdit* longitude_;
  QLineEdit* locator_;
  QCheckBox* sids_enabled_;
  QLineEdit* sids_url_;
  QLineEdit* norad_id_;
  QCheckBox* influx_enabled_;
  QLineEdit* influx_url_;
  QLineEdit* database_;
  QLineEdit* user_;
  QLineEdit* password_;
  QLabel* problems_;
  QPushButton* test_;
  QLabel* checks_text_;

  // The test under way: its client, its thread, and what it found, written
  // by the thread and read once it has finished.
  std::unique_ptr<HttpClient> client_;
  std::unique_ptr<QThread> test_thread_;
  std::vector<ConnectionCheck> checks_;
};

}  // namespace zarvo
