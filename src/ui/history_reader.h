#pragma once

#include <QObject>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "archive/archive.h"
#include "history/history_pieces.h"

namespace zarvo {

// Reads pieces of the archive for the History window on a thread of its
// own, through a read-only connection of its own (a connection is used by
// one thread only), so that no zoom or pan waits on the archive. One read at
// a time: the window asks for the next once the last is answered.
class HistoryReader : public QObject {
  Q_OBJECT

 public:
  // What a read found, handed to the window on its own thread, with the
  // generation it was asked for: the window drops the answers to what it
  // asked before the archive or the period changed.
  using Answer = std::function<void(std::uint64_t generation, ArchiveResult<HistoryPiece> piece)>;

  HistoryReader(std::string archive_path, Answer answer, QObject* parent = nullptr);
  // Waits for the read under way, if any; its answer is dropped.
  ~HistoryReader() override;

  // Reads `read` of `period` on the thread. A new generation opens the
  // archive anew there: the file may have been replaced.
  void Ask(std::uint64_t generation, const TimeRange& period, const HistoryRead& read);

 private:
  struct Asked {
    std::uint64_t generation = 0;
    TimeRange period;
    HistoryRead read;
  };
  void Run();
  ArchiveResult<HistoryPiece> Read(const Asked& asked);

  const std::string archive_path_;
  const Answer answer_;
  std::mutex mutex_;
  std::condition_variable woken_;
  std::optional<Asked> asked_;
  bool stopping_ = false;
  // The thread's own.
  std::unique_ptr<Archive> archive_;
  std::uint64_t archive_generation_ = 0;
  std::thread thread_;
};

}  // namespace zarvo
