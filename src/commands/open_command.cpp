/*
 * Reads log files into the loader for the open, drop and import commands, reporting progress and
 * status through a LoadView. All three go through Load, which refuses to start while files.loading
 * is set, starts a new load and asks choose for paths, reusing the previous load's paths when it
 * gives nullopt. LoadLogs reads them with callbacks that update status and progress, run pending
 * events at most every 100 ms and stop when the view reports a cancel; LoadArchiving wraps those
 * callbacks to put frames into the archive. Afterwards files.paths holds the paths the load
 * reports and the status line shows its notice, with any archive note.
 */
#include "commands/open_command.h"

#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <chrono>
#include <filesystem>

#include "archive/archive_import.h"
#include "decoder/load_logs.h"

namespace zarvo {
namespace {

std::string Local(const QString& path) { return QFile::encodeName(path).toStdString(); }
QString FromLocal(const std::string& text) { return QFile::decodeName(text.c_str()); }

// Starts a new load, then reads the logs `choose` gives (the previous load's
// when it gives none).
void Load(LoadView& view, LogLoader& loader, LoadedFiles& files, const CommandSeams& seams,
          StationArchive* archive, const std::function<std::optional<QStringList>()>& choose,
          std::string station = {}) {
  // A second load inside the first would reset the table and the file list
  // the first one is still reading.
  if (files.loading) return;
  files.loading = true;
  // Clears the flag on every return, the early ones included.
  const auto done = qScopeGuard([&files] { files.loading = false; });

  view.PrepareNewLoad();
  loader.StartLoad();
  const std::optional<QStringList> chosen = choose();
  if (chosen) {
    // An empty selection ends here with the view prepared and the loader started, so the previous
    // load is gone and nothing is read.
    if (chosen->isEmpty()) return;
    if (!SelectionFitsBuffer(*chosen)) {
      seams.show_message(MessageRequest{.text = kTooManyFilesMessage, .title = {}});
      return;
    }
  }
  std::vector<std::string> paths;
  for (const QString& path : chosen ? *chosen : files.paths) paths.push_back(Local(path));

  // Events run now and then while a log is read, so that Cancel is heard.
  constexpr auto kEventsEvery = std::chrono::milliseconds(100);
  const int logs = static_cast<int>(paths.size());
  int log = 0;
  std::uint64_t log_bytes = 0;
  auto events_run = std::chrono::steady_clock::now();
  LoadArchiving archiving(archive, std::move(station));
  const LoadResult load = LoadLogs(
      loader, std::move(paths),
      archiving.Watch({.reading =
                           [&](const std::string& path) {
                             files.CurrentFile = FromLocal(path);
                             view.ShowStatus(files.CurrentFile);
                             std::error_code error;
                             log_bytes = std::filesystem::file_size(path, error);
                             // Progress shows only from the second log on; a single log shows it
                             // through go_on.
                             if (++log > 1) view.ShowLoadProgress(log, logs, 0);
                             seams.process_pending_events();
                             view.SetBusy(true);
                           },
                       .read =
                           [&](const LogRead&) {
                             view.SetBusy(false);
                             view.FileLoaded();
                           },
                       .observer = {},
                       .go_on =
                           [&](std::uint64_t bytes_read) {
                             // A single log shows progress only while it is unfinished. Example:
                             // 250 of 1000 bytes gives 0.25. A size of 0 gives 1.0, avoiding a
                             // division by zero.
                             if (bytes_read < log_bytes || log > 1) {
                               view.ShowLoadProgress(
                                   log, logs,
                                   log_bytes > 0 ? static_cast<double>(bytes_read) /
                                                       static_cast<double>(log_bytes)
                                                 : 1.0);
                             }
                             const auto now = std::chrono::steady_clock::now();
                             if (now - events_run >= kEventsEvery) {
                               seams.process_pending_events();
                               events_run = now;
                             }
                             return !view.LoadCancelRequested();
                           }}));
  view.EndLoadProgress();
  // An error or a cancel may leave the busy state set by reading without a matching read callback.
  if (load.error || load.stopped) view.SetBusy(false);
  files.paths.clear();
  for (const std::string& path : load.paths) files.paths << FromLocal(path);
  std::string notice = load.Notice();
  if (const std::string archive_note = archiving.Note(); !archive_note.empty()) {
    // Without a load notice, the current file's name stands before "; " and the archive note.
    notice = (notice.empty() ? files.CurrentFile.toStdString() : notice) + "; " + archive_note;
  }
  if (!notice.empty()) view.ShowStatus(FromLocal(notice));
}

}  // namespace

std::vector<std::string> LoadedFiles::LoadPaths() const {
  std::vector<std::string> load_paths;
  for (const QString& path : paths) load_paths.push_back(Local(path));
  // The current file comes after the paths, so it can appear twice in the list.
  load_paths.push_back(Local(CurrentFile));
  return load_paths;
}

bool SelectionFitsBuffer(const QStringList& paths) {
  // One path fits at up to 2047 characters, leaving room for its NUL. For several, the first
  // path's folder is counted with two NULs, then each name with one: folder "/a" with "x.kss" and
  // "y.kss" needs 2+2+6+6 = 16.
  if (paths.size() == 1) return paths.front().size() + 1 <= kSelectionBufferChars;
  qsizetype needed = QFileInfo(paths.front()).absolutePath().size() + 2;
  for (const QString& path : paths) needed += QFileInfo(path).fileName().size() + 1;
  return needed <= kSelectionBufferChars;
}

void MenuFileOpen(LoadView& view, LogLoader& loader, LoadedFiles& files, const CommandSeams& seams,
                  StationArchive* archive) {
  Load(view, loader, files, seams, archive, seams.choose_log_files);
}

void OpenLogFiles(LoadView& view, LogLoader& loader, LoadedFiles& files, const CommandSeams& seams,
                  const QStringList& paths, StationArchive* archive) {
  // The paths are always handed back as chosen, so an empty list ends the load without reusing the
  // previous one.
  Load(view, loader, files, seams, archive, [&paths] { return std::optional<QStringList>(paths); });
}

void MenuFileImportStationLog(LoadView& view, LogLoader& loader, LoadedFiles& files,
                              const CommandSeams& seams, StationArchive* archive) {
  // Checked before anything is asked, so no question is put while a batch is read.
  if (files.loading) return;
  if (archive == nullptr || !archive->Keeping()) {
    seams.show_message(MessageRequest{.text = kImportNeedsTheArchive, .title = {}});
    return;
  }
  const std::optional<QString> asked = seams.ask_station_callsign();
  if (!asked) return;
  // The callsign is read before any file dialog; a problem is shown as a warning and nothing is
  // loaded.
  StationCallsign station = ReadStationCallsign(Local(*asked));
  if (!station.problem.empty()) {
    seams.show_message(MessageRequest{
        .text = FromLocal(station.problem), .title = {}, .icon = MessageIcon::kWarning});
    return;
  }
  Load(view, loader, files, seams, archive, seams.choose_log_files, std::move(station.callsign));
}

}  // namespace zarvo
