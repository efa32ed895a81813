#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "share/share_service.h"
#include "share/share_status.h"
#include "share/station_settings.h"
#include "station/archive_queue.h"

namespace zarvo {

// What a station does beside reception, as a front end asks for it.
struct StationOptions {
  std::string archive_path;  // "": no archive, so nothing archived or shared
  // Live frames go into the archive (ArchiveQueue), queued for the
  // destinations the settings enable.
  bool archive_live_frames = false;
  StationSettings settings;  // must have no SharingProblems where it enables a destination
  // What waits in the archive is shared (ShareService).
  bool share = false;
  HttpClientFactory make_client;
  ArchiveQueue::Timing archive_timing;
  ShareService::Timing share_timing;
};

// How the station stands.
struct StationStatus {
  std::optional<ArchiveQueueStatus> archive;  // while live frames are archived
  std::optional<ShareStatus> sharing;         // while sharing

  // "the archive is 12 frames behind (…could not be written: the archive is
  // busy: another program is writing to it)"; "" while it keeps up.
  std::string ArchiveText() const;
};

// The station's work beside reception, in one place for the window and both
// command-line programs: live frames into the archive on a thread of their
// own, queued for the enabled destinations, and sharing, woken as frames go
// in. Reception never waits for it. Each front end only shows what it
// reports.
class Station {
 public:
  // Called on the station's threads at each change.
  using StatusCallback = std::function<void(const StationStatus&)>;

  Station(StationOptions options, StatusCallback on_status);
  ~Station();
  Station(const Station&) = delete;
  Station& operator=(const Station&) = delete;

  // Where live frames go; null when they are not archived.
  ArchiveQueue* LiveArchive() { return archive_queue_.get(); }
  bool Shares() const { return share_service_ != nullptr; }
  const std::string& ArchivePath() const { return options_.archive_path; }

  // Looks for frames to share now (another program archived some).
  void WakeSharing();
  // Archives what is left (waiting a while for a busy archive), then ends
  // sharing's requests and threads.
  void Stop();

  StationStatus Status() const;

 private:
  void Publish();

  StationOptions options_;
  StatusCallback on_status_;
  mutable std::mutex callback_mutex_;  // one status told at a time, in order
  std::unique_ptr<ShareService> share_service_;
  std::unique_ptr<ArchiveQueue> archive_queue_;
};

// Picks out what is new since the last status: what a program that tells
// each change once should print.
class NewStationNotes {
 public:
  std::vector<std::string> Of(const StationStatus& status);

 private:
  std::string archive_problem_;
  std::string made_anew_path_;
  NewShareNotes share_notes_;
};

}  // namespace zarvo
