#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "archive/batched_insert.h"
#include "archive/received_frame.h"
#include "archive/segment_store.h"
#include "archive/sqlite_statement.h"

namespace zarvo {

// Writes received frames into an archive, inside a transaction its owner
// opens and ends. Prepared once per connection: a file import makes a
// million calls of Add. New frames and receptions are inserted many at a
// time, and before anything reads them.
class FrameStore {
 public:
  enum class Added { kNewFrame, kNewReception, kKnown, kNotArchived, kFailed };

  // A live reception with a UTC stamp is queued for each of `live_queues`
  // (destinations that share what this station hears), as they are when it
  // is added.
  FrameStore(sqlite3* db, const std::vector<std::string>& live_queues);
  FrameStore(const FrameStore&) = delete;
  FrameStore& operator=(const FrameStore&) = delete;

  bool Prepared() const;

  // Once each write's transaction is open. False on a failure.
  bool BeginWrite();

  // kFailed leaves the reason in sqlite3_errmsg.
  Added Add(const ReceivedFrame& frame, std::int64_t archived_at);

  // Brings what the archive keeps beside the frames up to date; before the
  // commit. False on a failure.
  bool FinishWrite() { return InsertNew() && segments_.Rebuild(); }

  // After a rollback: ids handed out since the last commit are gone.
  void ForgetUncommitted();

 private:
  struct Wrapping {
    std::string head;
    std::string tail;
    std::int64_t id;
  };
  // Rows not inserted yet, with the ids SQLite would have given them.
  struct NewFrame {
    std::int64_t id;
    std::int64_t key;
    RawBytes raw_bytes;
    std::optional<std::int64_t> utc;
    bool stamped;
  };
  struct NewReception {
    std::int64_t id;
    std::int64_t frame_id;
    std::int64_t source_id;
    std::string stamp;
    std::optional<std::int64_t> stamp_utc;
    std::int64_t archived_at;
    bool live;
    std::int64_t wrapping_id;  // 0: frame_text is kept instead
    std::string frame_text;
    std::string station;
  };
  struct FrameRow {
    std::int64_t id = 0;
    bool is_new = false;
    bool known_time = false;
    std::int64_t utc = 0;
    bool stamped = false;
  };

  // 0 on failure.
  std::int64_t SourceId(std::string_view name);
  std::int64_t WrappingId(std::string_view head, std::string_view tail);
  // Finds or makes the row; id 0 on failure.
  FrameRow FrameOf(const RawBytes& raw_bytes, std::int64_t key, std::optional<UtcSeconds> utc,
                   bool stamped);
  // Inserts the new frames and receptions; false on a failure.
  bool InsertNew();

  struct KnownReception {
    std::int64_t id = 0;  // 0: none
    std::int64_t source_id = 0;
    bool failed = false;
  };

  // The reception of the frame by `station` in the stamp's second, or under
  // the same stamp text where it reads as no UTC.
  KnownReception FindReception(std::int64_t frame_id, std::string_view station,
                               std::optional<UtcSeconds> stamp_utc, std::string_view stamp);
  // Keeps `source_id` among the sources of a reception the archive holds.
  bool AddSource(std::int64_t reception_id, std::int64_t first_source_id, std::int64_t source_id);
  bool QueueLive(std::int64_t reception_id);
  // Marks a new reception delivered where one like it was, before it was
  // taken out of the archive.
  bool RestoreShared(std::int64_t reception_id, const RawBytes& raw_bytes, std::int64_t stamp_utc,
                     std::string_view station);

  const std::vector<std::string>& live_queues_;
  SqliteStatement insert_source_;
  SqliteStatement find_source_;
  SqliteStatement insert_wrapping_;
  SqliteStatement find_wrapping_;
  SqliteStatement last_frame_id_;
  SqliteStatement last_reception_id_;
  SqliteStatement find_largest_key_;
  BatchedInsert insert_frames_;
  SqliteStatement find_frame_;
  SqliteStatement find_reception_;
  BatchedInsert insert_receptions_;
  SqliteStatement add_source_;
  SqliteStatement set_frame_time_;
  SqliteStatement queue_;
  SqliteStatement any_shared_;
  SqliteStatement restore_shared_;
  SegmentStore segments_;
  bool any_shared_record_ = false;  // read as each write begins: most archives hold none

  std::string source_name_;  // the source met last in this write, most likely the next one too
  std::int64_t source_id_ = 0;
  std::vector<Wrapping> wrappings_;  // a station's few headers

  std::int64_t next_frame_id_ = 0;
  std::int64_t next_reception_id_ = 0;
  std::optional<std::int64_t> largest_key_;  // of the frames kept and new; none: no frame
  std::vector<NewFrame> new_frames_;
  std::vector<NewReception> new_receptions_;
  // The keys of the frames that new rows are or belong to: a frame of
  // another key is found in the archive as it is.
  std::unordered_set<std::int64_t> new_keys_;
};

}  // namespace zarvo
