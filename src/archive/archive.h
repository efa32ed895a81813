#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "archive/pass_grouping.h"
#include "archive/received_frame.h"
#include "archive/segment.h"
#include "decoder/file_error.h"
#include "decoder/payload.h"
#include "decoder/utc_time.h"

struct sqlite3;

namespace zarvo {

// The station archive: every ZARVO telemetry frame this station has read
// from a log or heard live, once per distinct payload, with each reception
// of it. One SQLite file, which several programs may use at once; one
// Archive object is for one thread at a time.
//
//   ArchiveOpening opening = Archive::Open(path, ArchiveAccess::kWrite);
//   if (opening.error) { tell opening.error->Message(); }
//   ArchiveBatch batch(*opening.archive);   // one transaction
//   batch.Add(frame); ...
//   if (auto error = batch.Commit()) { ... }
//
// Files go in whole with ImportLog (archive_import.h), live frames in
// batches with ArchiveWriter (archive_writer.h), which the station runs on a
// thread of its own (station/archive_queue.h).

// kWriteExisting writes only to an archive that is there: a command that
// only sends what the archive holds does not make an empty one.
enum class ArchiveAccess { kRead, kWrite, kWriteExisting };

// Long enough for another program's import of a large log to commit.
inline constexpr std::chrono::milliseconds kArchiveBusyWait{10'000};

// From `from` (included) up to `to` (left out); an absent end is open.
struct TimeRange {
  std::optional<UtcSeconds> from;
  std::optional<UtcSeconds> to;

  bool Open() const { return !from && !to; }
};

// A frame as a query hands it back, in time order.
struct ArchivedFrame {
  std::int64_t id = 0;
  std::optional<UtcSeconds> utc;  // none when no reception's stamp nor the on-board clock tells
  int pass = 0;                   // from 1, in time order within the query; 0 without a time
  RawBytes raw_bytes{};
};

// The frames of one pass (see PassRule); a predicted pass with no frame
// (missed) has none, and the predicted AOS and LOS as its start and end.
struct Pass {
  int number = 0;  // from 1, within the query
  UtcSeconds start;
  UtcSeconds end;
  long long frames = 0;
  std::vector<std::string> sources;     // in name order
  std::optional<double> max_elevation;  // degrees, of a predicted pass
};

// A reception with the frame as it was received, for passing it on.
struct ArchivedReception {
  std::int64_t id = 0;  // stable: grows with each reception archived
  std::int64_t frame_id = 0;
  std::optional<UtcSeconds> frame_utc;
  std::string source;  // the log or TNC it was first read from
  std::string stamp;
  std::optional<UtcSeconds> stamp_utc;
  UtcSeconds archived_at;
  bool live = false;
  std::string frame_text;  // un-escaped, type byte dropped, exactly as received
  std::string station;     // "": this station; else the callsign whose log it came from
};

struct ArchiveCounts {
  long long frames = 0;
  long long receptions = 0;
  long long sources = 0;
};

// What a write added.
struct WriteCounts {
  long long frames = 0;          // telemetry frames handed over
  long long new_frames = 0;      // payloads the archive did not hold
  long long new_receptions = 0;  // receptions added, new frames' included
  long long not_archived = 0;    // payload not 80 hex digits: no ZARVO telemetry

  WriteCounts& operator+=(const WriteCounts& other);
};

template <class Value>
struct ArchiveResult {
  Value value{};
  std::optional<FileError> error;
};

class Archive;

// The archive as Open found it, or why it could not be used.
struct ArchiveOpening {
  std::unique_ptr<Archive> archive;
  std::optional<FileError> error;
};

class Archive {
 public:
  // Opens (for writing: creates, with its folder) the archive at `path`.
  // Never throws and never changes a file it refuses: one that is no
  // database, another program's database, an archive of a newer version, or
  // one the system lets us only read when writing was asked for.
  // A write waits up to `busy_wait` while another program writes.
  static ArchiveOpening Open(const std::string& path, ArchiveAccess access,
                             std::chrono::milliseconds busy_wait = kArchiveBusyWait);

  ~Archive();
  Archive(const Archive&) = delete;
  Archive& operator=(const Archive&) = delete;

  const std::string& Path() const { return path_; }
  bool Writable() const { return writable_; }

  // For an archive open for writing: when the file at Path() is no longer
  // the one open (removed, or replaced by another), goes on in the file
  // there now, made anew where there is none, so that what comes next is
  // not written into a file no one can find. True when it did so; an error
  // when the new file cannot be used (the old one stays open). Called by
  // each ArchiveBatch before it begins.
  ArchiveResult<bool> FollowPath();

  // Frames with a time in `range`, in time order, passes numbered from the
  // first; with an open range, frames of no known time follow, with pass 0.
  std::optional<FileError> ForEachFrame(const TimeRange& range,
                                        const std::function<void(const ArchivedFrame&)>& on_frame,
                                        const PassRule& rule = PassesByGaps()) const;

  // The passes of the frames in `range`, numbered from 1.
  ArchiveResult<std::vector<Pass>> Passes(const TimeRange& range,
                                          const PassRule& rule = PassesByGaps()) const;

  // The first and the last frame's time (the last + 1 s); none without
  // frames of a known time.
  ArchiveResult<std::optional<TimeRange>> FrameTimes() const;

  // The segments (a pass's frames within one UTC day, summed up) that hold
  // frames in `range`, whole, in time order.
  std::optional<FileError> ForEachSegment(
      const TimeRange& range, const std::function<void(const Segment&)>& on_segment) const;

  // The buckets (a segment's frames within five minutes of UTC, summed up;
  // see kBucketLength) that hold frames in `range`, whole, in time order.
  // Their pass_start is not kept: it reads as their start.
  std::optional<FileError> ForEachBucket(
      const TimeRange& range, const std::function<void(const Segment&)>& on_bucket) const;

  // From the first frame of the archive's latest pass to just after its
  // last; none without frames of a known time.
  ArchiveResult<std::optional<TimeRange>> LastPass() const;

  // Each frame with a time in `range`, in time order, as its earliest
  // reception (by stamp, then as archived) had it: what a log of the frames
  // would hold.
  std::optional<FileError> ForEachFirstReception(
      const TimeRange& range,
      const std::function<void(const ArchivedReception&)>& on_reception) const;

  // Receptions with an id above `after_id`, in id order.
  std::optional<FileError> ForEachReception(
      std::int64_t after_id,
      const std::function<void(const ArchivedReception&)>& on_reception) const;

  ArchiveResult<ArchiveCounts> Counts() const;

  // What SQLite's integrity check finds wrong in the file, a text each;
  // empty when it finds nothing. Reads every page: slow for a large archive.
  ArchiveResult<std::vector<std::string>> Damage() const;

  // Copies the archive as it stands at one moment to `to`, with SQLite's
  // online backup, which other programs may write meanwhile: into a
  // temporary file beside `to`, renamed over it once whole. Refuses to
  // write over the archive itself.
  std::optional<FileError> BackUpTo(const std::string& to) const;

  // Queues each live reception with a UTC stamp that this object archives
  // from now on for `destinations` (see DeliveryQueue): what a station shares
  // by itself. Receptions from logs, those of no known time, and those the
  // archive held already (read from a log first) are not.
  void QueueLiveReceptionsFor(std::vector<std::string> destinations);

 private:
  friend class ArchiveBatch;
  friend class ArchiveForget;
  friend class DeliveryQueue;
  friend class OrbitStore;
  struct Connection;

  Archive(std::string path, std::unique_ptr<Connection> connection, bool writable);
  FileError Failed(std::string action) const;
  sqlite3* Db() const;
  bool Damaged() const;
  std::optional<FileError> ForEachSummary(
      const char* sql, const TimeRange& range,
      const std::function<void(const Segment&)>& on_summary) const;

  std::string path_;
  std::unique_ptr<Connection> connection_;
  bool writable_;
  // The file open, as the file system named it when it was opened.
  std::uint64_t device_ = 0;
  std::uint64_t inode_ = 0;
  std::chrono::milliseconds busy_wait_ = kArchiveBusyWait;
};

// What the user can do about an archive SQLite finds damaged.
inline constexpr std::string_view kArchiveDamageAdvice =
    "the archive is damaged and is written no more: restore a backup (zarvo-decode archive "
    "backup makes one), or recover it with sqlite3's .recover";

// One write into an archive: what is added goes in together, or nothing
// does. A write that finds the file damaged ends every later one of this
// Archive with kArchiveDamageAdvice. Holds the archive's write lock from construction (waiting up
// to ten seconds while another program writes) to Commit; rolled back if it goes away uncommitted.
// One batch at a time per Archive.
class ArchiveBatch {
 public:
  // The archive's time of archiving for every frame of the batch.
  explicit ArchiveBatch(Archive& archive,
                        UtcSeconds archived_at = std::chrono::time_point_cast<std::chrono::seconds>(
                            std::chrono::system_clock::now()));
  ~ArchiveBatch();
  ArchiveBatch(const ArchiveBatch&) = delete;
  ArchiveBatch& operator=(const ArchiveBatch&) = delete;

  // Does nothing once the batch has failed.
  void Add(const ReceivedFrame& frame);

  // The archive's file had been removed or replaced: this batch went into a
  // new one (Archive::FollowPath).
  bool MadeAnew() const { return made_anew_; }

  const WriteCounts& Counts() const { return counts_; }
  // The first failure, after which the batch is rolled back.
  const std::optional<FileError>& Error() const { return error_; }

  std::optional<FileError> Commit();

 private:
  void Fail();
  void Rollback();

  Archive& archive_;
  std::int64_t archived_at_;
  WriteCounts counts_;
  std::optional<FileError> error_;
  bool open_ = false;
  bool made_anew_ = false;
};

}  // namespace zarvo
