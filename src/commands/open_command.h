#pragma once

#include <QString>
#include <QStringList>
#include <string>
#include <vector>

#include "commands/command_seams.h"
#include "commands/station_archive.h"
#include "decoder/log_loader.h"

namespace zarvo {

// What a load needs from the main window.
class LoadView {
 public:
  virtual ~LoadView() = default;
  // Captions the grid afresh and empties the value boxes.
  virtual void PrepareNewLoad() = 0;
  virtual void ShowStatus(const QString& text) = 0;
  virtual void SetBusy(bool busy) = 0;
  // Selects the battery voltage and brings the frame selector up to date.
  virtual void FileLoaded() = 0;
  // How far a long load is: the log being read (from 1) of all, and the
  // share of it read; EndLoadProgress when the load ends.
  virtual void ShowLoadProgress(int log, int logs, double log_fraction) = 0;
  virtual void EndLoadProgress() = 0;
  // Whether the user asked to stop the load under way.
  virtual bool LoadCancelRequested() = 0;
};

// The logs of the load, in the order read, and the one read last, after which
// the report, CSV and snapshot files are named.
struct LoadedFiles {
  QStringList paths;
  QString CurrentFile;
  // Set while a batch is read. The window's events run between files, so
  // "Open Kissfile" can be chosen again before the batch is done.
  bool loading = false;

  // The logs of the load as the file system names them, which no written
  // file may replace.
  std::vector<std::string> LoadPaths() const;
};

// What the file commands report before anything has been loaded.
inline const QString kNoInputFile = QStringLiteral("no input file");

inline const QString kTooManyFilesMessage =
    QStringLiteral("Es wurden zu viele Dateien ausgewählt!");

// The dialog hands back its selection in a buffer of this many characters.
inline constexpr int kSelectionBufferChars = 2048;

// Whether a selection fits the dialog's buffer, measured as the folder and
// names NUL-separated and NUL-terminated (one path alone: path and NUL).
bool SelectionFitsBuffer(const QStringList& paths);

// "Open Kissfile": starts a new load, lets the user choose log files (a
// cancelled dialog loads the previous choice again) and loads them
// (LoadLogs). A file that cannot be read ends the batch. The status line
// tells what the load's Notice tells. Chosen again while a batch is read, it
// does nothing. Each log read whole goes into `archive` while it keeps frames.
// A load of several logs or of a large one shows its progress; cancelled,
// it keeps what was read, and the archive the logs read whole.
void MenuFileOpen(LoadView& view, LogLoader& loader, LoadedFiles& files, const CommandSeams& seams,
                  StationArchive* archive = nullptr);

// Loads `paths` as "Open Kissfile" with them chosen would: the files named on
// the command line or dropped on the window.
void OpenLogFiles(LoadView& view, LogLoader& loader, LoadedFiles& files, const CommandSeams& seams,
                  const QStringList& paths, StationArchive* archive = nullptr);

inline const QString kImportNeedsTheArchive = QStringLiteral(
    "Another station's log is imported into the station archive, which keeps no frames now: "
    "check File \u2192 Keep frames in the archive first.");

// "Import another station's log…": asks for the callsign of the station whose
// logs they are (a text that is no callsign is told, and nothing loaded), then
// loads the logs chosen as "Open Kissfile" does and archives their frames as
// that station's receptions, not this station's.
void MenuFileImportStationLog(LoadView& view, LogLoader& loader, LoadedFiles& files,
                              const CommandSeams& seams, StationArchive* archive);

}  // namespace zarvo
