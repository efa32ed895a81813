#pragma once

#include <QObject>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "archive/archive.h"

namespace zarvo {

// Reads the archive for the History window on a thread of its own, through
// a read-only connection of its own (a connection is used by one thread
// only), so that no zoom, pan or scroll waits on the archive.
class HistoryReader : public QObject {
  Q_OBJECT

 public:
  // A read made on the thread: given the thread's archive, or why it could
  // not be opened, it returns what is then done on this object's thread.
  using Job = std::function<std::function<void()>(const Archive* archive,
                                                  const std::optional<FileError>& error)>;

  explicit HistoryReader(std::string archive_path, QObject* parent = nullptr);
  // Waits for the read under way, if any; what was to follow it is dropped.
  ~HistoryReader() override;

  // Runs `job` on the thread after those asked before. A new generation
  // opens the archive anew there: the file may have been replaced.
  void Ask(std::uint64_t generation, Job job);

 private:
  struct Asked {
    std::uint64_t generation = 0;
    Job job;
  };
  void Run();
  void Open(std::uint64_t generation);

  const std::string archive_path_;
  std::mutex mutex_;
  std::condition_variable woken_;
  std::deque<Asked> asked_;
  bool stopping_ = false;
  // The thread's own.
  std::unique_ptr<Archive> archive_;
  std::optional<FileError> open_error_;
  std::optional<std::uint64_t> archive_generation_;
  std::thread thread_;
};

}  // namespace zarvo
