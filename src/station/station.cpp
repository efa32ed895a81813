/*
 * Connects the archive queue and the share service for one station. The constructor makes each one
 * only when the path and options ask for it, and the queue's archived event wakes sharing. Each
 * service's status change goes through Publish, which gathers a fresh Status of both and hands it
 * to the callback under a mutex. NewStationNotes compares each status with the last one it saw.
 */
#include "station/station.h"

#include "share/destination.h"

namespace zarvo {

std::string StationStatus::ArchiveText() const {
  if (!archive || archive->problem.empty()) return {};
  // With a problem but no frames waiting, the problem is told alone.
  if (archive->waiting == 0) return archive->problem;
  return "the archive is " + std::to_string(archive->waiting) +
         (archive->waiting == 1 ? " frame" : " frames") + " behind (" + archive->problem + ")";
}

Station::Station(StationOptions options, StatusCallback on_status)
    : options_(std::move(options)), on_status_(std::move(on_status)) {
  if (options_.archive_path.empty()) return;
  // Their threads tell of changes from the start: not before both are here.
  const std::lock_guard lock(callback_mutex_);
  // Sharing first: the archive wakes it as frames go in.
  if (options_.share && options_.make_client && !EnabledDestinations(options_.settings).empty()) {
    share_service_ = std::make_unique<ShareService>(
        options_.archive_path, options_.settings, options_.make_client,
        [this](const ShareStatus&) { Publish(); }, options_.share_timing);
  }
  if (options_.archive_live_frames) {
    ArchiveQueue::Events events{
        .archived = [this] { WakeSharing(); },
        .status_changed = [this](const ArchiveQueueStatus&) { Publish(); },
    };
    archive_queue_ = std::make_unique<ArchiveQueue>(options_.archive_path,
                                                    EnabledDestinationKeys(options_.settings),
                                                    std::move(events), options_.archive_timing);
  }
}

Station::~Station() { Stop(); }

void Station::WakeSharing() {
  if (share_service_) share_service_->Wake();
}

void Station::Stop() {
  // The archive first: its last commit still wakes sharing.
  if (archive_queue_) archive_queue_->Stop();
  if (share_service_) share_service_->Stop();
}

StationStatus Station::Status() const {
  StationStatus status;
  if (archive_queue_) status.archive = archive_queue_->Status();
  if (share_service_) status.sharing = share_service_->Status();
  return status;
}

void Station::Publish() {
  if (!on_status_) return;
  // Only one callback runs at a time, so statuses from the two threads are told one after another.
  const std::lock_guard lock(callback_mutex_);
  on_status_(Status());
}

std::vector<std::string> NewStationNotes::Of(const StationStatus& status) {
  std::vector<std::string> notes;
  if (status.archive) {
    const ArchiveQueueStatus& archive = *status.archive;
    // A problem that turns empty gives "the archive takes frames again"; a new or different
    // problem gives ArchiveText once.
    if (archive.problem != archive_problem_) {
      notes.push_back(archive.problem.empty() ? "the archive takes frames again"
                                              : status.ArchiveText());
      archive_problem_ = archive.problem;
    }
    if (archive.made_anew_path != made_anew_path_) {
      // The path is recorded even when it becomes empty, so a later replacement of the same path
      // is told again.
      made_anew_path_ = archive.made_anew_path;
      if (!made_anew_path_.empty()) {
        notes.push_back(made_anew_path_ + " was removed or replaced; archiving into a new " +
                        made_anew_path_);
      }
    }
  }
  if (status.sharing) {
    for (std::string& note : share_notes_.Of(*status.sharing)) notes.push_back(std::move(note));
  }
  return notes;
}

}  // namespace zarvo
