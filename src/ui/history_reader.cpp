#include "ui/history_reader.h"

#include <QMetaObject>

namespace zarvo {

HistoryReader::HistoryReader(std::string archive_path, Answer answer, QObject* parent)
    : QObject(parent),
      archive_path_(std::move(archive_path)),
      answer_(std::move(answer)),
      thread_(&HistoryReader::Run, this) {}

HistoryReader::~HistoryReader() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  woken_.notify_one();
  thread_.join();
  // Answers posted and not yet delivered go with this object.
}

void HistoryReader::Ask(std::uint64_t generation, const TimeRange& period,
                        const HistoryRead& read) {
  {
    const std::lock_guard lock(mutex_);
    asked_ = Asked{generation, period, read};
  }
  woken_.notify_one();
}

void HistoryReader::Run() {
  for (;;) {
    Asked asked;
    {
      std::unique_lock lock(mutex_);
      woken_.wait(lock, [this] { return stopping_ || asked_; });
      if (stopping_) break;
      asked = *asked_;
      asked_.reset();
    }
    auto piece = std::make_shared<ArchiveResult<HistoryPiece>>(Read(asked));
    QMetaObject::invokeMethod(
        this,
        [this, generation = asked.generation, piece] { answer_(generation, std::move(*piece)); },
        Qt::QueuedConnection);
  }
  archive_.reset();
}

ArchiveResult<HistoryPiece> HistoryReader::Read(const Asked& asked) {
  if (!archive_ || archive_generation_ != asked.generation) {
    archive_.reset();
    ArchiveOpening opening = Archive::Open(archive_path_, ArchiveAccess::kRead);
    if (opening.error) return {{}, std::move(opening.error)};
    archive_ = std::move(opening.archive);
    archive_generation_ = asked.generation;
  }
  return ReadHistoryPiece(*archive_, asked.period, asked.read);
}

}  // namespace zarvo
