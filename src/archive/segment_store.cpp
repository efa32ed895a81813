/*
 * Keeps the archive's segment and bucket tables in step with its frames. Callers Touch the UTC
 * seconds their writes changed. Rebuild widens the lowest and highest touched times to whole
 * passes, found by walking frame times outward while WithinPassGap holds, and to any stored
 * segments overlapping them. It then deletes the segments and buckets starting in that span and
 * sums its frames anew with two SegmentBuilders, one cut by day and one by kBucketLength. Every
 * statement is prepared in the constructor, and Prepared reports whether all of them succeeded.
 */
#include "archive/segment_store.h"

#include <algorithm>
#include <cstring>

#include "archive/pass_grouping.h"
#include "archive/segment.h"

namespace zarvo {
namespace {

std::int64_t Seconds(UtcSeconds time) { return time.time_since_epoch().count(); }
UtcSeconds Time(std::int64_t seconds) { return UtcSeconds{std::chrono::seconds{seconds}}; }

}  // namespace

// overlapping_ finds the segments reaching into [?1, ?2]; its lower bound on start_utc skips the
// segments that start before the last one starting at or before ?1.
SegmentStore::SegmentStore(sqlite3* db)
    : earlier_(db, "SELECT utc FROM frame WHERE utc < ?1 ORDER BY utc DESC"),
      later_(db, "SELECT utc FROM frame WHERE utc > ?1 ORDER BY utc"),
      overlapping_(db,
                   "SELECT min(start_utc), max(end_utc) FROM segment "
                   "WHERE start_utc <= ?2 AND end_utc >= ?1 AND start_utc >= "
                   "coalesce((SELECT max(start_utc) FROM segment WHERE start_utc <= ?1), ?1)"),
      delete_(db, "DELETE FROM segment WHERE start_utc >= ?1 AND start_utc <= ?2"),
      delete_buckets_(db, "DELETE FROM bucket WHERE start_utc >= ?1 AND start_utc <= ?2"),
      frames_(db, "SELECT utc, payload FROM frame WHERE utc >= ?1 AND utc <= ?2 ORDER BY utc"),
      insert_(db,
              "INSERT INTO segment(start_utc, end_utc, pass_start, frames, figures) "
              "VALUES(?1, ?2, ?3, ?4, ?5)"),
      insert_bucket_(db,
                     "INSERT INTO bucket(start_utc, end_utc, frames, figures) "
                     "VALUES(?1, ?2, ?4, ?5)") {}

bool SegmentStore::Prepared() const {
  for (const SqliteStatement* statement : {&earlier_, &later_, &overlapping_, &delete_,
                                           &delete_buckets_, &frames_, &insert_, &insert_bucket_}) {
    if (!statement->Prepared()) return false;
  }
  return true;
}

void SegmentStore::Touch(std::int64_t utc) {
  // The first Touch sets both ends; later calls only widen them.
  low_ = touched_ ? std::min(low_, utc) : utc;
  high_ = touched_ ? std::max(high_, utc) : utc;
  touched_ = true;
}

bool SegmentStore::PassStart(std::int64_t utc, std::int64_t& start) {
  const StatementUse use(earlier_);
  earlier_.Bind(1, utc);
  start = utc;
  int step;
  // Steps back one earlier frame time at a time while it lies within the pass gap of the earliest
  // time reached. For example, with frames at 100, 160 and 200 and a gap that joins 60 s steps,
  // PassStart(200) reaches 100.
  while ((step = earlier_.Step()) == SQLITE_ROW && WithinPassGap(Time(earlier_.Int(0)), Time(start))) {
    start = earlier_.Int(0);
  }
  // Stopping on a row outside the gap counts as success, like running out of rows; any other step
  // code is an error.
  return step == SQLITE_ROW || step == SQLITE_DONE;
}

bool SegmentStore::PassEnd(std::int64_t utc, std::int64_t& end) {
  const StatementUse use(later_);
  later_.Bind(1, utc);
  end = utc;
  int step;
  while ((step = later_.Step()) == SQLITE_ROW && WithinPassGap(Time(end), Time(later_.Int(0)))) {
    end = later_.Int(0);
  }
  return step == SQLITE_ROW || step == SQLITE_DONE;
}

bool SegmentStore::Rebuild() {
  if (!touched_) return true;
  // Widen the touched times to whole passes, and to the segments kept for
  // them before, until neither reaches further.
  std::int64_t low = low_;
  std::int64_t high = high_;
  // Loops because widening to a stored segment can reach frames of another pass, whose edges must
  // be found again. It ends once the overlapping segments lie inside [low, high], or there are
  // none.
  for (;;) {
    if (!PassStart(low, low) || !PassEnd(high, high)) return false;
    const StatementUse use(overlapping_);
    if (overlapping_.Bind(1, low).Bind(2, high).Step() != SQLITE_ROW) return false;
    if (overlapping_.IsNull(0) || (overlapping_.Int(0) >= low && overlapping_.Int(1) <= high)) {
      break;
    }
    low = std::min(low, overlapping_.Int(0));
    high = std::max(high, overlapping_.Int(1));
  }

  // Buckets lie within segments: those of the passes summed up anew start
  // within them too.
  for (SqliteStatement* old : {&delete_, &delete_buckets_}) {
    const StatementUse use(*old);
    if (old->Bind(1, low).Bind(2, high).Step() != SQLITE_DONE) return false;
  }
  SegmentBuilder builder;
  // Both builders see the same frames; one cuts at UTC days, the other at kBucketLength.
  SegmentBuilder buckets(kBucketLength);
  {
    const StatementUse use(frames_);
    frames_.Bind(1, low).Bind(2, high);
    int step;
    while ((step = frames_.Step()) == SQLITE_ROW) {
      RawBytes raw_bytes{};
      const auto blob = frames_.Blob(1);
      // As in RawBytesAt, a short blob leaves the remaining bytes zero.
      std::memcpy(raw_bytes.data(), blob.data(), std::min(blob.size(), raw_bytes.size()));
      const UtcSeconds utc{std::chrono::seconds{frames_.Int(0)}};
      builder.Add(utc, raw_bytes);
      buckets.Add(utc, raw_bytes);
    }
    if (step != SQLITE_DONE) return false;
  }
  if (!Insert(insert_, builder.Take(), true) || !Insert(insert_bucket_, buckets.Take(), false)) {
    return false;
  }
  // Cleared only on success, so after a failure the touched span stays for another Rebuild.
  touched_ = false;
  return true;
}

bool SegmentStore::Insert(SqliteStatement& insert, const std::vector<Segment>& segments,
                          bool with_pass) {
  for (const Segment& segment : segments) {
    const std::string figures = EncodeFigures(segment.figures);
    const StatementUse use(insert);
    insert.Bind(1, Seconds(segment.start)).Bind(2, Seconds(segment.end)).Bind(4, segment.frames);
    // Only segments have a pass_start; the bucket statement has no ?3, so it is left unbound.
    if (with_pass) insert.Bind(3, Seconds(segment.pass_start));
    insert.BindBlob(
        5, std::span(reinterpret_cast<const std::uint8_t*>(figures.data()), figures.size()));
    if (insert.Step() != SQLITE_DONE) return false;
  }
  return true;
}

}  // namespace zarvo
