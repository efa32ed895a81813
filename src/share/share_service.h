#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "share/destination.h"
#include "share/http_client.h"
#include "share/share_status.h"
#include "share/station_settings.h"

namespace zarvo {

using HttpClientFactory = std::function<std::unique_ptr<HttpClient>()>;

// Shares what waits in an archive with each enabled destination, each on a
// thread of its own with its own connection to the archive, so that neither
// reception nor the window ever waits for a server. It looks for new frames
// when woken and every few seconds (another program may archive them); a
// destination that cannot be reached is tried again after growing pauses,
// up to ten minutes; one that answers that the settings are wrong is paused
// and tried again after a minute, the pause doubling up to an hour, or at
// once when the service is made anew with mended settings. Only one program
// at a time sends to a destination from one archive (DestinationLock);
// another waits its turn.
class ShareService {
 public:
  // Called on the service's threads, after every change.
  using StatusCallback = std::function<void(const ShareStatus&)>;

  struct Timing {
    std::chrono::milliseconds look_every{2'000};
    std::chrono::milliseconds first_retry{5'000};
    std::chrono::milliseconds longest_retry{600'000};
    // A paused destination is tried again by itself, after growing pauses.
    std::chrono::milliseconds first_pause{60'000};
    std::chrono::milliseconds longest_pause{3'600'000};
  };

  // `settings` must have no SharingProblems.
  ShareService(std::string archive_path, const StationSettings& settings,
               HttpClientFactory make_client, StatusCallback on_status, Timing timing);
  ShareService(std::string archive_path, const StationSettings& settings,
               HttpClientFactory make_client, StatusCallback on_status)
      : ShareService(std::move(archive_path), settings, std::move(make_client),
                     std::move(on_status), Timing{}) {}
  ~ShareService();
  ShareService(const ShareService&) = delete;
  ShareService& operator=(const ShareService&) = delete;

  // Frames were archived: look for them now.
  void Wake();
  // Ends the requests under way and the threads.
  void Stop();

  ShareStatus Status() const;

 private:
  struct Worker;

  void Run(Worker& worker);
  void Publish(Destination destination, const std::function<void(DestinationStatus&)>& change);

  std::string archive_path_;
  StationSettings settings_;
  HttpClientFactory make_client_;
  StatusCallback on_status_;
  Timing timing_;

  mutable std::mutex mutex_;
  std::condition_variable woken_;
  std::atomic<bool> stop_{false};
  long long wakes_ = 0;
  ShareStatus status_;
  std::vector<std::unique_ptr<Worker>> workers_;
};

}  // namespace zarvo
