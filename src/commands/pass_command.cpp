#include "commands/pass_command.h"

#include <QFile>

#include "decoder/load_logs.h"

namespace zarvo {

void LoadArchivedPass(LoadView& view, LogLoader& loader, LoadedFiles& files,
                      const QString& log_path, std::string_view kiss_bytes) {
  if (files.loading) return;
  const std::string path = QFile::encodeName(log_path).toStdString();
  view.PrepareNewLoad();
  loader.StartLoad();
  // No log of the load is on disk to read again.
  files.paths.clear();
  files.CurrentFile = log_path;
  view.ShowStatus(log_path);
  loader.StartStream(path);
  loader.Feed(kiss_bytes);
  // Told as a load of the log would tell it.
  LoadResult load;
  load.paths = {path};
  load.reads = {loader.FinishStream()};
  view.FileLoaded();
  load.telemetry_frames = load.reads.front().telemetry_frames;
  load.stamps = load.reads.front().stamps;
  load.not_kept = load.reads.front().not_kept;
  if (const std::string notice = load.Notice(); !notice.empty()) {
    view.ShowStatus(QFile::decodeName(notice.c_str()));
  }
}

}  // namespace zarvo
