/*
 * Runs archive writing on a thread of its own. Add and Commit only touch handed_over_ and the
 * flags under the mutex and wake the thread. Run moves those frames into its own list, opens the
 * archive on first need, commits them through one ArchiveWriter and reports each change through
 * Publish. Status adds what is handed over to what the thread holds. Stop sets stopping_, wakes
 * the thread and joins it; Run keeps trying until all is written or last_wait has passed.
 */
#include "station/archive_queue.h"

#include <memory>
#include <optional>

#include "archive/archive.h"
#include "archive/archive_writer.h"

namespace zarvo {
namespace {

using std::chrono::steady_clock;

// "1 frame", "3 frames".
std::string Frames(long long count) {
  return std::to_string(count) + (count == 1 ? " frame" : " frames");
}

}  // namespace

ArchiveQueue::ArchiveQueue(std::string archive_path, std::vector<std::string> destinations,
                           Events events, Timing timing)
    : archive_path_(std::move(archive_path)),
      destinations_(std::move(destinations)),
      events_(std::move(events)),
      timing_(timing),
      thread_([this] { Run(); }) {}

ArchiveQueue::~ArchiveQueue() { Stop(); }

void ArchiveQueue::Add(std::string_view source, bool live, std::string_view frame_text,
                       std::string_view stamp) {
  const std::lock_guard lock(mutex_);
  handed_over_.push_back({std::string(source), live, std::string(frame_text), std::string(stamp)});
}

void ArchiveQueue::Commit() {
  {
    const std::lock_guard lock(mutex_);
    commit_asked_ = true;
  }
  woken_.notify_one();
}

void ArchiveQueue::Stop() {
  {
    const std::lock_guard lock(mutex_);
    // A Stop after the thread was joined, such as the destructor's after an explicit Stop, returns
    // at once.
    if (stopping_ && !thread_.joinable()) return;
    stopping_ = true;
  }
  woken_.notify_one();
  if (thread_.joinable()) thread_.join();
}

ArchiveQueueStatus ArchiveQueue::Status() const {
  const std::lock_guard lock(mutex_);
  ArchiveQueueStatus status = status_;
  // Frames the thread took but has not written, and frames not yet taken, both count as waiting.
  status.waiting = in_hand_ + static_cast<long long>(handed_over_.size());
  return status;
}

void ArchiveQueue::Publish(const std::function<void(ArchiveQueueStatus&)>& change) {
  ArchiveQueueStatus status;
  {
    const std::lock_guard lock(mutex_);
    change(status_);
    status = status_;
    status.waiting = in_hand_ + static_cast<long long>(handed_over_.size());
  }
  // The callback runs after the lock is released, so it may call Status, which takes the same
  // non-recursive mutex.
  if (events_.status_changed) events_.status_changed(status);
}

void ArchiveQueue::Run() {
  std::unique_ptr<Archive> archive;
  std::optional<ArchiveWriter> writer;  // holds what was taken and is not yet written
  std::vector<Frame> taken;
  std::optional<steady_clock::time_point> give_up;
  bool failing = false;
  bool refused = false;  // no archive at the path can be used: frames are not kept
  // Counts frames taken from handed_over_ plus those given to the writer and not yet committed.
  const auto waiting = [&] {
    return static_cast<long long>(taken.size() + (writer ? writer->Pending() : 0));
  };
  while (true) {
    {
      std::unique_lock lock(mutex_);
      if (failing) {
        // Tried again after a pause; a stop asked for meanwhile ends it early once.
        woken_.wait_for(lock, timing_.retry, [&] { return stopping_ && !give_up; });
      } else {
        woken_.wait(lock, [&] { return stopping_ || commit_asked_; });
      }
      commit_asked_ = false;
      // After a refusal, new frames are dropped as they arrive.
      if (!refused) {
        for (Frame& frame : handed_over_) taken.push_back(std::move(frame));
      }
      handed_over_.clear();
      in_hand_ = waiting();
      // The deadline is set only on the first pass that sees stopping_.
      if (stopping_ && !give_up) give_up = steady_clock::now() + timing_.last_wait;
    }
    // With nothing to write, a stop ends the loop at once; otherwise the thread waits again.
    if (waiting() == 0) {
      if (give_up) break;
      continue;
    }

    if (!archive) {
      ArchiveOpening opening =
          Archive::Open(archive_path_, ArchiveAccess::kWrite, timing_.busy_wait);
      archive = std::move(opening.archive);
      // The open is never tried again: taken stays empty and waiting() stays zero, so later passes
      // only wait or leave on a stop.
      if (!archive) {
        refused = true;
        taken.clear();
        {
          const std::lock_guard lock(mutex_);
          in_hand_ = 0;
        }
        Publish([&](ArchiveQueueStatus& status) {
          status.problem = opening.error->Message() + "; no frame is archived";
        });
        continue;
      }
      archive->QueueLiveReceptionsFor(destinations_);
      writer.emplace(*archive);
    }
    for (Frame& frame : taken) {
      writer->Add(std::move(frame.source), frame.live, frame.frame_text, frame.stamp);
    }
    taken.clear();
    // On an error the writer keeps its pending frames, so the next pass commits them again.
    const ArchiveResult<WriteCounts> written = writer->Commit();

    if (!written.error) {
      {
        const std::lock_guard lock(mutex_);
        in_hand_ = 0;
      }
      // The status is published only when it changes: after a failure, or when the file was made
      // anew.
      if (failing || writer->MadeAnew()) {
        const std::string made_anew = writer->MadeAnew() ? archive_path_ : std::string();
        Publish([&](ArchiveQueueStatus& status) {
          status.problem.clear();
          status.made_anew_path = made_anew;
        });
      }
      failing = false;
      if (written.value.new_receptions > 0 && events_.archived) events_.archived();
    } else {
      failing = true;
      Publish([&](ArchiveQueueStatus& status) { status.problem = written.error->Message(); });
    }
    // While stopping, the loop leaves once all is written or the deadline passes, even if writes
    // still fail.
    if (give_up && (waiting() == 0 || steady_clock::now() >= *give_up)) break;
  }
  if (const long long lost = waiting(); lost > 0) {
    {
      // Given up: they wait no longer, so the status tells them once, as lost.
      const std::lock_guard lock(mutex_);
      in_hand_ = 0;
      handed_over_.clear();
    }
    Publish([&](ArchiveQueueStatus& status) {
      // The last problem, such as a busy archive, is kept inside the lost-frames text.
      status.problem = Frames(lost) + " could not be archived (" + status.problem +
                       "); importing the recorded log adds them";
    });
  }
}

}  // namespace zarvo
