/*
 * Runs one worker thread per enabled destination, each with its own HTTP client, archive
 * connection, DestinationSender and DestinationLock. A worker opens the archive, takes the lock
 * and checks that the archive path still names the same file. It then sends a round of waiting
 * receptions and acts on how the round ended: it waits for a wake or the look interval, backs off
 * with doubling retries, or pauses with doubling pauses. Workers share mutex_, which guards
 * wakes_, status_ and the waits on stop_. They report through Publish, which copies the status
 * under the lock and calls the callback outside it.
 */
#include "share/share_service.h"

#include <algorithm>
#include <optional>

#include "archive/archive.h"
#include "share/destination_lock.h"
#include "share/destination_sender.h"

namespace zarvo {
namespace {

// "5 s", "2 min": minutes once the pause is that long.
std::string PauseText(std::chrono::milliseconds pause) {
  // The pause is rounded up to whole seconds, then to the nearest minute: 1500 ms gives "2 s", 90
  // s gives (90+30)/60 = "2 min", and 89 s gives "1 min".
  const auto seconds = std::chrono::ceil<std::chrono::seconds>(pause).count();
  if (seconds < 60) return std::to_string(seconds) + " s";
  return std::to_string((seconds + 30) / 60) + " min";
}

}  // namespace

struct ShareService::Worker {
  Destination destination;
  std::unique_ptr<HttpClient> client;
  std::thread thread;
};

ShareService::ShareService(std::string archive_path, const StationSettings& settings,
                           HttpClientFactory make_client, StatusCallback on_status, Timing timing)
    : archive_path_(std::move(archive_path)),
      settings_(settings),
      make_client_(std::move(make_client)),
      on_status_(std::move(on_status)),
      timing_(timing) {
  // status_ gets one entry per destination, in the same order as workers_, before any thread
  // starts.
  for (const Destination destination : EnabledDestinations(settings_)) {
    DestinationStatus status;
    status.destination = destination;
    status_.destinations.push_back(std::move(status));
    workers_.push_back(std::make_unique<Worker>(Worker{destination, make_client_(), {}}));
  }
  // Threads start only after every Worker exists. Each thread holds a reference to its
  // heap-allocated Worker, whose address does not change.
  for (const auto& worker : workers_) {
    worker->thread = std::thread([this, &worker = *worker] { Run(worker); });
  }
}

ShareService::~ShareService() { Stop(); }

void ShareService::Wake() {
  {
    const std::lock_guard lock(mutex_);
    // A counter rather than a flag: a worker compares it with the value it last saw, so a wake
    // that arrives between two of its waits is not lost.
    ++wakes_;
  }
  woken_.notify_all();
}

void ShareService::Stop() {
  {
    const std::lock_guard lock(mutex_);
    // stop_ is set under the mutex so that a worker cannot miss it between checking its wait
    // predicate and going to sleep.
    stop_ = true;
  }
  woken_.notify_all();
  for (const auto& worker : workers_) {
    // Aborting first ends any request under way, so join does not have to wait out a server's
    // timeout.
    worker->client->Abort();
    if (worker->thread.joinable()) worker->thread.join();
  }
}

ShareStatus ShareService::Status() const {
  const std::lock_guard lock(mutex_);
  return status_;
}

void ShareService::Publish(Destination destination,
                           const std::function<void(DestinationStatus&)>& change) {
  ShareStatus status;
  {
    const std::lock_guard lock(mutex_);
    for (DestinationStatus& entry : status_.destinations) {
      if (entry.destination == destination) change(entry);
    }
    // The copy is taken under the lock and the callback runs outside it, so a callback that calls
    // Status() cannot deadlock on mutex_.
    status = status_;
  }
  if (on_status_) on_status_(status);
}

void ShareService::Run(Worker& worker) {
  const Destination destination = worker.destination;
  const std::string key(DestinationKey(destination));
  const std::string name(DestinationName(destination));
  std::unique_ptr<Archive> archive;
  std::optional<DestinationSender> sender;
  std::optional<DestinationLock> lock;
  std::chrono::milliseconds retry = timing_.first_retry;
  std::chrono::milliseconds pause_for = timing_.first_pause;
  bool paused = false;
  // wakes_ starts at 0, so until a wait records it, a wait that allows waking returns at once.
  long long seen_wakes = -1;
  bool told = false;
  std::string last_note;

  // Read whole once the lock is held; kept up to date from each round after,
  // since no one else delivers meanwhile.
  std::optional<DeliveryCounts> counts;
  const auto count = [&]() -> std::optional<DeliveryCounts> {
    if (!archive) return std::nullopt;
    const DeliveryQueue queue(*archive);
    // While this worker holds the lock, the kept counts stay and only the waiting number is
    // reread. Otherwise all counts are read anew. A failed read gives nullopt, which leaves the
    // published counts as they were.
    const bool kept = counts && lock && lock->Held();
    if (!kept) {
      auto read = queue.Counts(key);
      if (read.error) return std::nullopt;
      counts = read.value;
    } else if (auto waiting = queue.WaitingCount(key); !waiting.error) {
      counts->waiting = waiting.value;
    }
    return counts;
  };
  const auto tell = [&](std::string note) {
    told = true;
    last_note = note;
    const std::optional<DeliveryCounts> now = count();
    Publish(destination, [&](DestinationStatus& status) {
      if (now) status.counts = *now;
      status.note = std::move(note);
      status.paused = paused;
    });
  };
  // Waits the pause given, or until woken when `wake` allows it.
  const auto wait = [&](std::chrono::milliseconds pause, bool wake) {
    std::unique_lock guard(mutex_);
    // Stop always ends the wait. A new Wake ends it only when `wake` is set, so back-offs and
    // pauses are not cut short by new frames.
    woken_.wait_for(guard, pause, [&] { return stop_ || (wake && wakes_ != seen_wakes); });
    seen_wakes = wakes_;
  };
  const auto back_off = [&](const std::string& note) {
    tell(note + "; trying again in " + PauseText(retry));
    wait(retry, false);
    // The note shows the current retry, which then doubles up to longest_retry: 5 s, 10 s, 20 s
    // and so on up to 600 s with the default timing.
    retry = std::min(retry * 2, timing_.longest_retry);
  };

  while (!stop_) {
    // A pause set by the last round is waited out first. The next pause is twice as long, up to
    // longest_pause, until a round delivers something.
    if (paused) {
      wait(pause_for, false);
      paused = false;
      pause_for = std::min(pause_for * 2, timing_.longest_pause);
      continue;
    }
    if (!archive) {
      ArchiveOpening opening = Archive::Open(archive_path_, ArchiveAccess::kWrite);
      if (opening.error) {
        back_off(name + ": " + opening.error->Message());
        continue;
      }
      archive = std::move(opening.archive);
      sender.emplace(destination, settings_, *archive, *worker.client);
    }
    if (!lock || !lock->Held()) {
      // A fresh lock is made on each try. While it is not held, the worker tries again every
      // twentieth of longest_retry, which is 30 s with the default timing.
      lock.emplace(archive_path_, key);
      counts.reset();  // read anew: another sender may have delivered till now
      if (!lock->Held()) {
        tell("another program is sharing this archive with " + name + "; waiting for its turn");
        wait(timing_.longest_retry / 20, false);
        continue;
      }
    }
    // An archive removed or replaced under it is the queue no more.
    const ArchiveResult<bool> followed = archive->FollowPath();
    if (followed.error) {
      back_off(name + ": " + followed.error->Message());
      continue;
    }
    if (followed.value) {  // another file: other counts, and its own lock
      counts.reset();
      lock.reset();
      continue;
    }
    // stop_ is passed in so that a round can end early when Stop is called.
    const RoundResult round = sender->SendWaiting(stop_);
    if (counts) {
      counts->delivered += round.delivered;
      counts->refused += round.refused;
      if (round.refused > 0) counts->last_refusal = round.last_refusal;
    }
    switch (round.end) {
      case RoundEnd::kNothingWaiting:
        retry = timing_.first_retry;
        if (round.delivered > 0) pause_for = timing_.first_pause;
        // Publishes only on a change: the first time, after deliveries or refusals, or to clear an
        // earlier note with an empty one.
        if (!told || round.delivered > 0 || round.refused > 0 || !last_note.empty()) tell({});
        wait(timing_.look_every, true);
        break;
      case RoundEnd::kRetryLater:
      case RoundEnd::kArchiveFailed:
        back_off(round.note);
        break;
      case RoundEnd::kPaused:
        // The pause itself is waited out at the top of the next turn, so the note is published
        // before it.
        paused = true;
        tell(round.note + "; trying again in " + PauseText(pause_for));
        break;
      case RoundEnd::kStopped:
        break;
    }
  }
}

}  // namespace zarvo
