/*
 * Reads a set of logs in name order through one LogLoader and sums each LogRead's counts into a
 * LoadResult. The load stops at the first read that fails or is stopped. Notice turns the result
 * into one message for the user.
 */
#include "decoder/load_logs.h"

#include "decoder/log_order.h"

namespace zarvo {

std::string LoadResult::Notice() const {
  if (error) return error->Message();
  // A stopped load always pushed its last read before returning, so reads is not empty here.
  if (stopped) return "the load was cancelled while " + reads.back().path + " was read";
  std::string notice;
  for (const LogRead& read : reads) {
    const std::string file_notice = LogReadNotice(read);
    if (file_notice.empty()) continue;
    if (!notice.empty()) notice += "; ";
    notice += file_notice;
  }
  const std::string not_kept_note = NotKeptNote(not_kept);
  // When the only thing to report is frames not kept, the last log's path is put in front of that
  // note.
  if (notice.empty() && !not_kept_note.empty() && !paths.empty()) notice = paths.back();
  return notice + not_kept_note;
}

LoadResult LoadLogs(LogLoader& loader, std::vector<std::string> paths,
                    const LoadProgress& progress) {
  LoadResult result;
  result.paths = SortedLogFiles(std::move(paths));
  loader.StartLoad();
  for (const std::string& path : result.paths) {
    if (progress.reading) progress.reading(path);
    LogRead read = loader.ReadKissFile(path, progress.observer, progress.go_on);
    result.telemetry_frames += read.telemetry_frames;
    result.stamps += read.stamps;
    result.not_kept += read.not_kept;
    // The failing read is kept in reads but is never passed to progress.read.
    if (read.error || read.stopped) {
      result.error = read.error;
      result.stopped = read.stopped;
      result.reads.push_back(std::move(read));
      return result;
    }
    if (progress.read) progress.read(read);
    result.reads.push_back(std::move(read));
  }
  return result;
}

}  // namespace zarvo
