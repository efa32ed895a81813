/*
 * Runs archive reads for the History window on a worker thread started in the constructor. Ask
 * queues a generation and a job under the mutex and wakes the thread; Run takes the jobs in order,
 * reopens the archive whenever the generation differs from the one it opened, and posts each job's
 * returned callback back to this object's thread. The destructor sets stopping_, wakes the thread
 * and joins it.
 */
#include "ui/history_reader.h"

#include <sys/resource.h>
#include <unistd.h>

#include <QMetaObject>

namespace zarvo {
namespace {

constexpr int kNiceness = 10;

}  // namespace

HistoryReader::HistoryReader(std::string archive_path, QObject* parent)
    : QObject(parent), archive_path_(std::move(archive_path)), thread_(&HistoryReader::Run, this) {}

HistoryReader::~HistoryReader() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  woken_.notify_one();
  thread_.join();
  // What was posted and not yet done goes with this object.
}

void HistoryReader::Ask(std::uint64_t generation, Job job) {
  {
    const std::lock_guard lock(mutex_);
    asked_.push_back({generation, std::move(job)});
  }
  woken_.notify_one();
}

void HistoryReader::Run() {
  // Reading ahead gives way to the window's own thread when both want a core.
  setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), kNiceness);
  for (;;) {
    Asked asked;
    {
      std::unique_lock lock(mutex_);
      // The predicate guards against spurious wakeups; stopping is checked first, so jobs still
      // queued are dropped rather than run.
      woken_.wait(lock, [this] { return stopping_ || !asked_.empty(); });
      if (stopping_) break;
      asked = std::move(asked_.front());
      asked_.pop_front();
    }
    // archive_generation_ starts empty, so the first job always opens the archive.
    if (archive_generation_ != asked.generation) Open(asked.generation);
    // The job gets a null archive and the open error when opening failed; its result runs on this
    // object's thread.
    QMetaObject::invokeMethod(this, asked.job(archive_.get(), open_error_), Qt::QueuedConnection);
  }
  archive_.reset();
}

void HistoryReader::Open(std::uint64_t generation) {
  // The previous connection is closed before a new one is opened on the same path.
  archive_.reset();
  ArchiveOpening opening = Archive::Open(archive_path_, ArchiveAccess::kRead);
  archive_ = std::move(opening.archive);
  open_error_ = std::move(opening.error);
  archive_generation_ = generation;
}

}  // namespace zarvo
