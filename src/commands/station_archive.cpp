/*
 * StationArchive opens the archive on the first write and keeps the reason when that fails.
 * LoadArchiving wraps a load's progress callbacks so that each log has its own ArchiveBatch.
 * reading starts the batch, observer adds each telemetry frame, and read commits it. A log that is
 * never read to the end therefore leaves an uncommitted batch. Only the first error of the load is
 * kept for Note.
 */
#include "commands/station_archive.h"

#include "archive/archive_import.h"
#include "archive/received_frame.h"

namespace zarvo {

Archive* StationArchive::ForWriting() {
  if (!Keeping()) return nullptr;
  // While no archive is held, each call tries to open it again and replaces error_ with that
  // attempt's result. Once the archive is open, it is reused.
  if (!archive_) {
    ArchiveOpening opening = Archive::Open(path_, ArchiveAccess::kWrite);
    error_ = std::move(opening.error);
    archive_ = std::move(opening.archive);
  }
  return archive_.get();
}

LoadProgress LoadArchiving::Watch(LoadProgress progress) {
  // With no archive, or with keeping off, the progress goes back unchanged.
  if (archive_ == nullptr || !archive_->Keeping()) return progress;
  LoadProgress watched;
  watched.go_on = std::move(progress.go_on);
  watched.reading = [this, reading = std::move(progress.reading)](const std::string& path) {
    // A batch left over from a log that did not finish is dropped here, uncommitted, before the
    // next log begins.
    batch_.reset();
    source_ = LogSourceName(path);
    if (Archive* archive = archive_->ForWriting()) {
      batch_ = std::make_unique<ArchiveBatch>(*archive);
    } else if (!error_) {
      error_ = archive_->Error();
    }
    if (reading) reading(path);
  };
  watched.observer = [this,
                      observer = std::move(progress.observer)](const TelemetryOutcome& frame) {
    if (batch_) {
      batch_->Add(ReceivedFrame{frame.frame_text, frame.stamp, source_, false, station_});
    }
    if (observer) observer(frame);
  };
  watched.read = [this, read = std::move(progress.read)](const LogRead& log) {
    if (batch_) {
      // A failed commit is kept only if no earlier error was.
      if (auto error = batch_->Commit(); error && !error_) error_ = std::move(error);
      batch_.reset();
    }
    if (read) read(log);
  };
  return watched;
}

std::string LoadArchiving::Note() const {
  if (!error_) return {};
  return error_->Message() + " (frames not archived)";
}

}  // namespace zarvo
