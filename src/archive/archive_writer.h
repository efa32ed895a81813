#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "archive/archive.h"
#include "decoder/log_loader.h"

namespace zarvo {

// Archives frames as a live reception (or a followed log) hands them over:
// Add keeps a frame in memory, Commit writes all kept so far in one
// transaction. A failed commit keeps the frames for the next one. For a
// followed log, the source is LogSourceName(path) (archive_import.h). The
// station's ArchiveQueue runs one on a thread of its own.
//
//   ArchiveWriter writer(archive, "tnc 127.0.0.1:8001", /*live=*/true);
//   loader.Feed(bytes, [&](const TelemetryOutcome& frame) { writer.Add(frame); });
//   if (writer.Pending() >= 100 || a second has passed) writer.Commit();
class ArchiveWriter {
 public:
  ArchiveWriter(Archive& archive, std::string source = {}, bool live = false);

  void Add(const TelemetryOutcome& frame) { Add(frame.frame_text, frame.stamp); }
  // Under the source and liveness the writer was made with.
  void Add(std::string_view frame_text, std::string_view stamp) {
    Add(source_, live_, frame_text, stamp);
  }
  void Add(std::string source, bool live, std::string_view frame_text, std::string_view stamp);

  std::size_t Pending() const { return pending_.size(); }
  const std::string& ArchivePath() const { return archive_.Path(); }

  ArchiveResult<WriteCounts> Commit();
  // The last commit went into a new file, the archive's having been removed
  // or replaced (Archive::FollowPath).
  bool MadeAnew() const { return made_anew_; }

 private:
  struct PendingFrame {
    std::string source;
    bool live = false;
    std::string frame_text;
    std::string stamp;
  };

  Archive& archive_;
  std::string source_;
  bool live_;
  std::vector<PendingFrame> pending_;
  bool made_anew_ = false;
};

}  // namespace zarvo
