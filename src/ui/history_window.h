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
#include "station/settings_watch.h"

namespace zarvo {

class HistoryChart;
class HistoryPassModel;
class HistoryReader;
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
  // Whether the archive is being read for the chart or the pass list.
  bool Reading() const { return reading_ || reading_sources_; }

 signals:
  // A pass to load into the main window: its frames as a KISS log, and the
  // name the load goes by (FOLDER/zarvo-pass-YYYYMMDD-HHMMSS.kss in the
  // folder for recorded logs).
  void PassChosen(const QString& log_path, const QByteArray& kiss_bytes);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  // A closed window reads nothing: its thread ends, and begins again when
  // the window is shown.
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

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
  HistoryReader& Reader();
  // Asks the reader for the next piece the view or its neighbours want.
  void ReadAhead();
  void TakePiece(std::uint64_t generation, ArchiveResult<HistoryPiece> piece);
  // Asks the reader for the sources of the passes shown in the list and not
  // read at once.
  void ReadSources();
  // Another program (or this one) wrote to the archive since the last look:
  // the pieces read before may hold what is no longer there.
  void ForgetPiecesIfArchiveChanged();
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
  // Pieces are read ahead on the reader's thread while the window is shown;
  // answers to what was asked for another period or archive are dropped.
  std::unique_ptr<HistoryReader> reader_;
  std::uint64_t generation_ = 0;
  bool reading_ = false;
  // Drawn coarser than the view wants while its piece is read.
  bool drawn_short_ = false;
  // Rows of the pass list whose sources are to be read, for the list shown
  // as `sources_generation_` counts.
  std::vector<std::size_t> sources_wanted_;
  std::uint64_t sources_generation_ = 0;
  bool reading_sources_ = false;
  // The archive's file and its write-ahead log.
  std::vector<SettingsWatch> archive_watches_;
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
