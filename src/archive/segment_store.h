#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <vector>

#include "archive/segment.h"
#include "archive/sqlite_statement.h"

namespace zarvo {

// Keeps the archive's segments and buckets in step with its frames: once a
// write has added its frames, the passes around the times it touched are
// summed up anew, in the same transaction. The archive knows no station place
// to predict passes for, so it keeps passes cut by gaps alone; readers cut
// them further at predicted passes (SegmentsWithin).
class SegmentStore {
 public:
  explicit SegmentStore(sqlite3* db);
  SegmentStore(const SegmentStore&) = delete;
  SegmentStore& operator=(const SegmentStore&) = delete;

  bool Prepared() const;

  // A frame's time that was added, or that a frame left.
  void Touch(std::int64_t utc);
  // False on a failure, whose reason sqlite3_errmsg tells.
  bool Rebuild();
  // After a rollback.
  void Forget() { touched_ = false; }

 private:
  // The first frame's time of the pass `utc` would belong to, or `utc`.
  bool PassStart(std::int64_t utc, std::int64_t& start);
  bool PassEnd(std::int64_t utc, std::int64_t& end);
  bool Insert(SqliteStatement& insert, const std::vector<Segment>& segments, bool with_pass);

  SqliteStatement earlier_;
  SqliteStatement later_;
  SqliteStatement overlapping_;
  SqliteStatement delete_;
  SqliteStatement delete_buckets_;
  SqliteStatement frames_;
  SqliteStatement insert_;
  SqliteStatement insert_bucket_;
  bool touched_ = false;
  std::int64_t low_ = 0;
  std::int64_t high_ = 0;
};

}  // namespace zarvo
