#pragma once

#include <QByteArray>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QWidget>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "archive/archive.h"
#include "commands/command_seams.h"
#include "decoder/column_cover.h"
#include "history/history_data.h"
#include "history/history_export.h"
#include "limits/health_limits.h"
#include "sky/orbit_sky.h"

namespace zarvo {

class HistoryChart;
class HistoryPassModel;
class UtcTimeEdit;

// View → History…: the station archive over time. Up to four channels
// (Ctrl+click adds or takes off, as on the main grid), a period, the chart
// of it and the list of its passes; a pass double-clicked in the list, or a
// point clicked on the chart, is loaded into the main window.
class HistoryWindow : public QWidget {
  Q_OBJECT

 public:
  // Reads the archive the seams name (archive_path),
  // with `limits` for the marks on the chart; the seams' clock tells what
  // "the last 24 hours" are.
  HistoryWindow(const CommandSeams& seams, const HealthLimits& limits, QWidget* parent = nullptr);
  ~HistoryWindow() override;

  // Reads the chosen period anew: the archive may have grown.
  void Refresh();

  const std::vector<int>& Channels() const { return channels_; }

 signals:
  // A pass to load into the main window: its frames as a KISS log, and the
  // name the load goes by (FOLDER/zarvo-pass-YYYYMMDD-HHMMSS.kss in the
  // folder for recorded logs).
  void PassChosen(const QString& log_path, const QByteArray& kiss_bytes);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildControls();
  void OpenArchive();
  // A click on a channel; with Ctrl, added to or taken off the chart.
  void ChooseChannel(int channel, bool add);
  void ShowChannels();
  // The choice kept for the next opening, and shown.
  void TakeRememberedChoice();
  void RememberChoice() const;
  void ReadPeriod();
  void DrawView();
  void LoadPass(std::size_t index);
  // The chosen pass out of the archive, once the user says Yes.
  void RemovePass();
  void ExportCsv();
  void SaveChartAs();
  void ShowStatus(const QString& text);
  void ShowPasses();
  // Where the satellite was; none where the orbit is not known then.
  std::optional<SatellitePlace> SatelliteAt(UtcSeconds time);

  CommandSeams seams_;
  const HealthLimits& limits_;
  std::string archive_path_;
  std::unique_ptr<Archive> archive_;
  // Where the archive keeps elements and station.ini places the station.
  std::optional<OrbitSky> sky_;
  // What the sky gave for the last period, computed again only for another
  // period or other elements: a Refresh as the archive grows costs nothing.
  struct PeriodOrbit {
    TimeRange predicted_span;
    std::vector<PredictedPass> predicted;
    TimeRange shadow_span;
    std::vector<KeySpan> shadows;
  };
  std::optional<PeriodOrbit> period_orbit_;
  PassRule pass_rule_;
  std::optional<HistoryData> data_;
  std::vector<int> channels_{3};  // the battery voltage, as the main window starts
  std::string decimal_separator_;

  QListWidget* channel_list_ = nullptr;
  QComboBox* period_ = nullptr;
  UtcTimeEdit* from_ = nullptr;
  UtcTimeEdit* to_ = nullptr;
  QSpinBox* min_elevation_ = nullptr;
  QPushButton* export_csv_ = nullptr;
  QPushButton* save_chart_ = nullptr;
  QPushButton* remove_pass_ = nullptr;
  HistoryChart* chart_ = nullptr;
  QTableView* pass_list_ = nullptr;
  HistoryPassModel* pass_model_ = nullptr;
  QLabel* status_ = nullptr;
};

}  // namespace zarvo
