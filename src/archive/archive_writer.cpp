/*
 * Keeps frames in memory until Commit writes them all through one ArchiveBatch. Pending frames are
 * cleared only after the batch commits, so a failed commit retries them the next time.
 */
#include "archive/archive_writer.h"

namespace zarvo {

ArchiveWriter::ArchiveWriter(Archive& archive, std::string source, bool live)
    : archive_(archive), source_(std::move(source)), live_(live) {}

void ArchiveWriter::Add(std::string source, bool live, std::string_view frame_text,
                        std::string_view stamp) {
  pending_.push_back({std::move(source), live, std::string(frame_text), std::string(stamp)});
}

ArchiveResult<WriteCounts> ArchiveWriter::Commit() {
  // Reset first, so that an empty or failed commit does not report the previous commit's new file.
  made_anew_ = false;
  if (pending_.empty()) return {};
  ArchiveBatch batch(archive_);
  made_anew_ = batch.MadeAnew();
  for (const PendingFrame& frame : pending_) {
    batch.Add({frame.frame_text, frame.stamp, frame.source, frame.live});
  }
  if (auto error = batch.Commit()) return {{}, std::move(error)};
  pending_.clear();
  return {batch.Counts(), {}};
}

}  // namespace zarvo
