#pragma once

#include <QDialog>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "config/conf_ini.h"
#include "share/http_client.h"
#include "share/station_settings.h"

class QListWidget;
class QStackedWidget;

namespace zarvo {

// What Preferences shows and sets: the settings of conf.ini and
// station.ini, and those the window keeps among the user's settings.
struct Preferences {
  ConfSettings conf;
  QString record_folder;  // where Listen records logs
  StationSettings station;
};

// Makes the client "Test connection" asks with; empty where nothing may be asked.
using HttpClientMaker = std::function<std::unique_ptr<HttpClient>()>;

// Sends a test alert as the settings shown choose; returns at once.
using AlertTester = std::function<void(const StationSettings& settings)>;

// One page of Preferences. A new page is a class that shows some fields of
// Preferences and stores them back, and one AddPage in the dialog.
class PreferencesPage : public QWidget {
 public:
  using QWidget::QWidget;
  virtual QString Title() const = 0;
  // Writes what the page shows into `preferences`.
  virtual void Store(Preferences& preferences) const = 0;
  // Whether OK may close the dialog; a page that says no shows why.
  virtual bool Acceptable() { return true; }
};

// Edit → Preferences…: a list of pages beside the page chosen, and the
// conf.ini file that OK writes. OK closes it only when every page accepts
// what it shows.
class PreferencesDialog : public QDialog {
  Q_OBJECT

 public:
  // `default_image_folder` is where snapshots go while no folder is set;
  // `saved_in` names the files OK writes.
  PreferencesDialog(const Preferences& preferences, const QString& default_image_folder,
                    const QString& saved_in, HttpClientMaker make_http_client,
                    QWidget* parent = nullptr, AlertTester send_test_alert = {});

  // What the pages show now.
  Preferences Chosen() const;

  void accept() override;

 private:
  void AddPage(PreferencesPage* page);

  Preferences initial_;
  QListWidget* titles_;
  QStackedWidget* pages_;
  std::vector<PreferencesPage*> page_list_;
};

}  // namespace zarvo
