/*
 * Reads station.ini, applies it to the alerts and the station host, and tells the outcome through
 * Note. Every 2000 ms a timer asks the SettingsWatch whether the file changed and reads it again.
 * Save writes the file and then takes up the watch's change. Read, Save, SetKeeping and
 * RetryRefused all end in Apply. Apply passes the settings to WindowAlerts, then either stops the
 * station when frames are not kept or restarts it.
 */
#include "commands/station_sharing.h"

#include <QFile>

#include "commands/share_backlog.h"
#include "share/destination.h"
#include "station/station_queue.h"

namespace zarvo {
namespace {

QString FromLocal(const std::string& text) { return QFile::decodeName(text.c_str()); }

}  // namespace

StationSharing::StationSharing(const CommandSeams& seams, StationArchive& archive,
                               StationHost& host, WindowAlerts& alerts, QObject* parent)
    : QObject(parent), seams_(seams), archive_(archive), host_(host), alerts_(alerts) {
  // The watch exists only after a Read with a non-empty path, so until then the timer's ticks do
  // nothing.
  look_.setInterval(2000);
  connect(&look_, &QTimer::timeout, this, [this] {
    if (watch_ && watch_->Changed()) Read();
  });
  look_.start();
}

void StationSharing::Read() {
  path_ = seams_.station_settings_path();
  // The watch is made once, on the first path read.
  if (!path_.empty() && !watch_) watch_.emplace(path_);
  if (!path_.empty()) {
    StationSettingsRead read = ReadStationSettings(path_);
    settings_ = std::move(read.settings);
    // Only the first note is shown.
    if (!read.notes.empty()) emit Note(FromLocal(read.notes.front()));
    if (read.error) {
      emit Note(FromLocal(*read.error) + QStringLiteral("; nothing is shared until it is mended"));
    }
  }
  Apply();
}

void StationSharing::Apply() {
  alerts_.Apply(settings_);
  const std::vector<std::string> problems = SharingProblems(settings_);
  // Only the first problem is told. The station still restarts below, but with sharing off.
  if (!problems.empty()) {
    emit Note(FromLocal(path_ + ": " + problems.front()) +
              QStringLiteral("; nothing is shared until it is mended"));
  }
  if (!archive_.Keeping()) {
    host_.Stop();
    return;
  }
  // Example: with a sharing problem, or with no make_http_client seam, share is false and the
  // settings are empty StationSettings. The station still archives live frames but sends nothing.
  const bool sharing = problems.empty() && static_cast<bool>(seams_.make_http_client);
  host_.Restart({
      .archive_path = archive_.Path(),
      .archive_live_frames = true,
      .settings = sharing ? settings_ : StationSettings{},
      .share = sharing,
      .make_client = seams_.make_http_client,
      .archive_timing = {},
      .share_timing = {},
  });
}

std::optional<FileError> StationSharing::Save(const StationSettings& settings) {
  settings_ = settings;
  std::optional<FileError> error;
  if (!path_.empty()) {
    error = WriteStationSettings(path_, settings_);
    // Asking Changed right after the write takes up that change, so the next timer tick does not
    // read back what was just saved.
    if (watch_) watch_->Changed();  // our own write is no news
  }
  Apply();
  return error;
}

void StationSharing::SetKeeping(bool keeping) {
  archive_.SetKeeping(keeping);
  Apply();
}

void StationSharing::RetryRefused() {
  Archive* archive = archive_.ForWriting();
  if (archive == nullptr) {
    emit Note(archive_.Error() ? FromLocal(archive_.Error()->Message())
                               : QStringLiteral("frames are not kept in the archive"));
    return;
  }
  // The namespace qualifier calls the free function, not this member of the same name.
  const ArchiveResult<long long> retried = zarvo::RetryRefused(*archive, settings_);
  if (retried.error) {
    emit Note(FromLocal(retried.error->Message()));
    return;
  }
  emit Note(QStringLiteral("%1 refused receptions are queued again").arg(retried.value));
  // Apply runs only on success.
  Apply();  // counts read anew, a paused destination tried again
}

void StationSharing::ShareBacklog() {
  emit Note(zarvo::ShareBacklog(archive_.Path(), settings_, seams_));
  // The current station is woken after any answer, including when nothing was queued.
  if (Station* station = host_.Current()) station->WakeSharing();
}

}  // namespace zarvo
