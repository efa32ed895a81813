#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace zarvo {

// How the archive keeps up with live frames.
struct ArchiveQueueStatus {
  long long waiting = 0;  // frames handed over that the archive does not hold yet
  std::string problem;    // why it does not take them; "" while it does
  // The archive's file was removed or replaced; frames go into a new one.
  std::string made_anew_path;
};

// Keeps live frames in the archive on a thread of its own, so that a busy
// archive (another program's import holds its write lock for the whole of a
// log) delays no stamp, no recorded packet, no printed line and no window.
// Frames wait in memory, in the order handed over, until the archive takes
// them; the recorded log is their durable copy meanwhile. The archive is
// opened on that thread too.
//
//   ArchiveQueue queue(path, {"sids"}, [](const ArchiveQueueStatus&) { ... });
//   queue.Add("tnc 127.0.0.1:8001", true, frame_text, stamp);  // never waits
//   queue.Commit();  // after a piece: the thread writes what came
class ArchiveQueue {
 public:
  struct Timing {
    // How long one write waits for another program's before it is told as
    // busy and tried again.
    std::chrono::milliseconds busy_wait{1'000};
    // The pause before a failed write is tried again.
    std::chrono::milliseconds retry{1'000};
    // How long Stop waits for the archive to take what is left.
    std::chrono::milliseconds last_wait{10'000};
  };

  // Called on the queue's thread: after each commit that added receptions
  // (so that sharing can look for them), and at each change of the status.
  struct Events {
    std::function<void()> archived;
    std::function<void(const ArchiveQueueStatus&)> status_changed;
  };

  // Live receptions with a UTC stamp are queued for `destinations`
  // (Archive::QueueLiveReceptionsFor).
  ArchiveQueue(std::string archive_path, std::vector<std::string> destinations, Events events,
               Timing timing);
  ArchiveQueue(std::string archive_path, std::vector<std::string> destinations, Events events)
      : ArchiveQueue(std::move(archive_path), std::move(destinations), std::move(events),
                     Timing{}) {}
  ~ArchiveQueue();
  ArchiveQueue(const ArchiveQueue&) = delete;
  ArchiveQueue& operator=(const ArchiveQueue&) = delete;

  const std::string& Path() const { return archive_path_; }

  // `source` as ArchiveWriter takes it; `live` for a TNC's or a followed
  // log's new frames.
  void Add(std::string_view source, bool live, std::string_view frame_text, std::string_view stamp);
  // Frames were handed over: write them now.
  void Commit();
  // Writes what is left, waiting for the archive up to the last wait, and
  // ends the thread; what it could not write is told in the status.
  void Stop();

  ArchiveQueueStatus Status() const;

 private:
  struct Frame {
    std::string source;
    bool live = false;
    std::string frame_text;
    std::string stamp;
  };

  void Run();
  void Publish(const std::function<void(ArchiveQueueStatus&)>& change);

  const std::string archive_path_;
  const std::vector<std::string> destinations_;
  const Events events_;
  const Timing timing_;

  mutable std::mutex mutex_;
  std::condition_variable woken_;
  std::vector<Frame> handed_over_;  // not yet taken by the thread
  long long in_hand_ = 0;           // taken by the thread, not yet written
  bool commit_asked_ = false;
  bool stopping_ = false;
  ArchiveQueueStatus status_;
  std::thread thread_;
};

}  // namespace zarvo
