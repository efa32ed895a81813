/*
 * Turns each received frame into rows of a SQLite archive: a source, a wrapping of header and tail
 * where the frame text can be rebuilt from it, one frame per distinct payload, a reception per
 * station and stamp, and delivery rows. BeginWrite reads the largest ids and key, so Add can give
 * new rows their ids itself and hold them in memory. InsertNew inserts them in batches when a
 * pending key is looked up again, when the buffer fills, or at FinishWrite. The cached source,
 * cached wrappings and id counters are state of one write; ForgetUncommitted drops them after a
 * rollback.
 */
#include "archive/frame_store.h"

#include <algorithm>

#include "decoder/kiss_reader.h"

namespace zarvo {
namespace {

// Past this many, a wrapping is looked up in the archive each time: a log of
// ever-changing headers should not grow the cache without end.
constexpr std::size_t kCachedWrappings = 64;

// New receptions kept before they are inserted: each insert of them makes
// the frames of their keys be looked up in the archive again.
constexpr std::size_t kNewReceptionsKept = 8 * BatchedInsert::kRowsPerStatement;

// Views the text's chars as bytes without copying, for binding as a blob; the view is valid only
// while `text` is.
std::span<const std::uint8_t> Bytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Whole seconds since the epoch, the integer form the utc and stamp_utc columns are written in.
std::int64_t Seconds(UtcSeconds time) { return time.time_since_epoch().count(); }

}  // namespace

// Prepares every statement against `db` once; a failure shows through Prepared, not here.
// `live_queues` is held by reference, so the vector must outlive this store, and its contents at
// each Add decide where live receptions queue.
FrameStore::FrameStore(sqlite3* db, const std::vector<std::string>& live_queues)
    : live_queues_(live_queues),
      insert_source_(db, "INSERT INTO source(name) VALUES(?1) ON CONFLICT(name) DO NOTHING"),
      find_source_(db, "SELECT id FROM source WHERE name = ?1"),
      insert_wrapping_(
          db, "INSERT INTO wrapping(head, tail) VALUES(?1, ?2) ON CONFLICT(head, tail) DO NOTHING"),
      find_wrapping_(db, "SELECT id FROM wrapping WHERE head = ?1 AND tail = ?2"),
      last_frame_id_(db, "SELECT coalesce(max(id), 0) FROM frame"),
      last_reception_id_(db, "SELECT coalesce(max(id), 0) FROM reception"),
      find_largest_key_(db, "SELECT max(key) FROM frame"),
      insert_frames_(db, "INSERT INTO frame(id, key, payload, utc, stamped) VALUES", 5),
      find_frame_(db, "SELECT id, utc, stamped, payload FROM frame WHERE key = ?1"),
      find_reception_(db,
                      "SELECT id, source_id FROM reception WHERE frame_id = ?1 AND station = ?2 "
                      "AND (stamp_utc = ?3 OR (?3 IS NULL AND stamp_utc IS NULL AND stamp = ?4)) "
                      "ORDER BY id LIMIT 1"),
      insert_receptions_(db,
                         "INSERT INTO reception(id, frame_id, source_id, stamp, stamp_utc, "
                         "archived_at, live, wrapping_id, frame_text, station) VALUES",
                         10),
      add_source_(db,
                  "INSERT INTO reception_source(reception_id, source_id) VALUES(?1, ?2) "
                  "ON CONFLICT DO NOTHING"),
      set_frame_time_(db, "UPDATE frame SET utc = ?2, stamped = 1 WHERE id = ?1"),
      queue_(db,
             "INSERT INTO delivery(destination, reception_id, state) VALUES(?1, ?2, 0) "
             "ON CONFLICT DO NOTHING"),
      any_shared_(db, "SELECT EXISTS(SELECT 1 FROM shared_reception)"),
      restore_shared_(db,
                      "INSERT INTO delivery(destination, reception_id, state) "
                      "SELECT destination, ?1, 1 FROM shared_reception "
                      "WHERE payload = ?2 AND stamp_utc = ?3 AND station = ?4"),
      segments_(db) {}

// True only if every one of the sixteen statements and the segment store prepared.
bool FrameStore::Prepared() const {
  for (const SqliteStatement* statement :
       {&insert_source_, &find_source_, &insert_wrapping_, &find_wrapping_, &last_frame_id_,
        &last_reception_id_, &find_largest_key_, &find_frame_, &find_reception_, &add_source_,
        &set_frame_time_, &queue_, &any_shared_, &restore_shared_}) {
    if (!statement->Prepared()) return false;
  }
  return insert_frames_.Prepared() && insert_receptions_.Prepared() && segments_.Prepared();
}

bool FrameStore::BeginWrite() {
  // Another connection may have taken the source out since (ArchiveForget).
  source_name_.clear();
  source_id_ = 0;
  {
    const StatementUse use(any_shared_);
    if (any_shared_.Step() != SQLITE_ROW) return false;
    // Read once per write so Add can skip RestoreShared's query for every frame while the
    // shared_reception table is empty.
    any_shared_record_ = any_shared_.Int(0) != 0;
  }
  // The write lock is ours: no other program inserts meanwhile, and SQLite
  // would give each new row the next id after the largest.
  for (auto [last, next] : {std::pair{&last_frame_id_, &next_frame_id_},
                            std::pair{&last_reception_id_, &next_reception_id_}}) {
    // Ids continue from the largest kept: with max(id) 41 the next row gets 42, and an empty table
    // gives 1 through coalesce.
    const StatementUse use(*last);
    if (last->Step() != SQLITE_ROW) return false;
    *next = last->Int(0) + 1;
  }
  const StatementUse use(find_largest_key_);
  if (find_largest_key_.Step() != SQLITE_ROW) return false;
  // Reset first so an empty frame table, where max(key) is NULL, keeps no key from an earlier
  // write; FrameOf then treats every key as new.
  largest_key_.reset();
  if (!find_largest_key_.IsNull(0)) largest_key_ = find_largest_key_.Int(0);
  return true;
}

// The cached source and wrapping ids may name rows the rollback removed. next_*_id_ and
// largest_key_ are left stale, so BeginWrite must run again before the next Add.
void FrameStore::ForgetUncommitted() {
  source_name_.clear();
  source_id_ = 0;
  wrappings_.clear();
  segments_.Forget();
  new_frames_.clear();
  new_receptions_.clear();
  new_keys_.clear();
}

// Frames go in before receptions because a reception's frame_id may name a frame in this same
// batch; if the frame insert fails, the receptions are not tried.
bool FrameStore::InsertNew() {
  const auto bind_frame = [this](SqliteStatement& insert, int first, std::size_t row) {
    const NewFrame& frame = new_frames_[row];
    insert.Bind(first, frame.id)
        .Bind(first + 1, frame.key)
        .BindBlob(first + 2, frame.raw_bytes)
        .Bind(first + 4, frame.stamped ? 1 : 0);
    // The utc column is bound only when the time is known, as stamp_utc is below; of wrapping_id
    // and frame_text exactly one is bound.
    if (frame.utc) insert.Bind(first + 3, *frame.utc);
  };
  const auto bind_reception = [this](SqliteStatement& insert, int first, std::size_t row) {
    const NewReception& reception = new_receptions_[row];
    insert.Bind(first, reception.id)
        .Bind(first + 1, reception.frame_id)
        .Bind(first + 2, reception.source_id)
        .Bind(first + 3, reception.stamp)
        .Bind(first + 5, reception.archived_at)
        .Bind(first + 6, reception.live ? 1 : 0)
        .Bind(first + 9, reception.station);
    if (reception.stamp_utc) insert.Bind(first + 4, *reception.stamp_utc);
    if (reception.wrapping_id != 0) {
      insert.Bind(first + 7, reception.wrapping_id);
    } else {
      insert.BindBlob(first + 8, Bytes(reception.frame_text));
    }
  };
  const bool inserted = insert_frames_.Insert(new_frames_.size(), bind_frame) &&
                        insert_receptions_.Insert(new_receptions_.size(), bind_reception);
  // The buffers empty whether or not the insert succeeded, so a failed batch is never retried by a
  // later call.
  new_frames_.clear();
  new_receptions_.clear();
  new_keys_.clear();
  return inserted;
}

// Only the last name is cached, so a run of frames from one source costs no query. Otherwise the
// name is inserted if absent and its id read back, the same path for a new and a known name; 0 on
// any step failure.
std::int64_t FrameStore::SourceId(std::string_view name) {
  if (source_id_ != 0 && name == source_name_) return source_id_;
  {
    const StatementUse use(insert_source_);
    if (insert_source_.Bind(1, name).Step() != SQLITE_DONE) return 0;
  }
  const StatementUse use(find_source_);
  if (find_source_.Bind(1, name).Step() != SQLITE_ROW) return 0;
  source_name_ = name;
  source_id_ = find_source_.Int(0);
  return source_id_;
}

// Searches the cached pairs linearly, then inserts the pair if absent and reads its id. Only the
// first kCachedWrappings pairs found are cached; later ones cost two statements on each call. 0 on
// failure.
std::int64_t FrameStore::WrappingId(std::string_view head, std::string_view tail) {
  for (const Wrapping& wrapping : wrappings_) {
    if (wrapping.head == head && wrapping.tail == tail) return wrapping.id;
  }
  {
    const StatementUse use(insert_wrapping_);
    if (insert_wrapping_.BindBlob(1, Bytes(head)).BindBlob(2, Bytes(tail)).Step() != SQLITE_DONE) {
      return 0;
    }
  }
  const StatementUse use(find_wrapping_);
  if (find_wrapping_.BindBlob(1, Bytes(head)).BindBlob(2, Bytes(tail)).Step() != SQLITE_ROW) {
    return 0;
  }
  const std::int64_t id = find_wrapping_.Int(0);
  if (wrappings_.size() < kCachedWrappings) {
    wrappings_.push_back({std::string(head), std::string(tail), id});
  }
  return id;
}

FrameStore::FrameRow FrameStore::FrameOf(const RawBytes& raw_bytes, std::int64_t key,
                                         std::optional<UtcSeconds> utc, bool stamped) {
  // Frames mostly come in the order they were sent: most new ones are past
  // every key the archive holds.
  if (largest_key_ && key <= *largest_key_) {
    const StatementUse use(find_frame_);
    find_frame_.Bind(1, key);
    int step;
    // Several frames may share a key, so each row's payload is compared; a key match alone does
    // not identify the frame.
    while ((step = find_frame_.Step()) == SQLITE_ROW) {
      const auto payload = find_frame_.Blob(3);
      if (!std::ranges::equal(payload, raw_bytes)) continue;
      return {.id = find_frame_.Int(0),
              .known_time = !find_frame_.IsNull(1),
              .utc = find_frame_.Int(1),
              .stamped = find_frame_.Int(2) != 0};
    }
    // A step error gives id 0, which Add reports as kFailed; running out of rows leaves the frame
    // to be made below.
    if (step != SQLITE_DONE) return {};
  }
  // The write lock is ours: no other program adds the frame meanwhile.
  std::optional<std::int64_t> seconds;
  if (utc) seconds = Seconds(*utc);
  // The frame waits in new_frames_ until InsertNew; find_frame_ cannot see it, which is why Add
  // flushes before looking up a key held in new_keys_.
  new_frames_.push_back({next_frame_id_, key, raw_bytes, seconds, stamped});
  // Raising the key makes a later frame of this key take the lookup path: with largest 500 and a
  // new key 700 it becomes 700, so a second 700 is searched for.
  largest_key_ = std::max(largest_key_.value_or(key), key);
  if (seconds) segments_.Touch(*seconds);
  return {.id = next_frame_id_++, .is_new = true};
}

FrameStore::Added FrameStore::Add(const ReceivedFrame& frame, std::int64_t archived_at) {
  const std::string_view payload_text = PayloadOf(frame.frame_text);
  if (!IsArchivable(payload_text)) return Added::kNotArchived;
  const RawBytes raw_bytes = DecodePayload(payload_text);
  const std::optional<UtcSeconds> stamp_utc = StampUtc(frame.stamp);

  const std::int64_t source_id = SourceId(frame.source);
  if (source_id == 0) return Added::kFailed;
  const FrameWrapping wrapping = WrappingOf(frame.frame_text, raw_bytes);
  // A reception whose wrapping rebuilds the text keeps only the wrapping's id; otherwise its whole
  // frame text is stored and wrapping_id stays 0.
  const std::int64_t wrapping_id = wrapping.rebuilds ? WrappingId(wrapping.head, wrapping.tail) : 0;
  if (wrapping.rebuilds && wrapping_id == 0) return Added::kFailed;

  // Rows of this key that wait to be inserted must be found as those inserted.
  const std::int64_t key = FrameKey(raw_bytes);
  if (new_keys_.contains(key) && !InsertNew()) return Added::kFailed;
  // A frame's time is its earliest reception's, or its on-board clock's
  // while no reception has a stamp that reads as UTC.
  const FrameRow row =
      FrameOf(raw_bytes, key, stamp_utc ? stamp_utc : ObcUtc(raw_bytes), !!stamp_utc);
  if (row.id == 0) return Added::kFailed;
  if (!row.is_new) {
    // A repeat of a kept reception (same frame, station and second, or same stamp text without
    // UTC) only gains its source and is never queued again.
    const KnownReception known = FindReception(row.id, frame.station, stamp_utc, frame.stamp);
    if (known.failed) return Added::kFailed;
    if (known.id != 0) {
      return AddSource(known.id, known.source_id, source_id) ? Added::kKnown : Added::kFailed;
    }
  }
  // The frame takes its earliest UTC stamp: with a stamped time of 1000, a stamp of 990 moves it
  // to 990 and one of 1010 leaves it. A time from the on-board clock, or none, gives way to any
  // stamp. The row is in the archive, since a pending key was flushed above.
  if (!row.is_new && stamp_utc &&
      (!row.stamped || !row.known_time || Seconds(*stamp_utc) < row.utc)) {
    const StatementUse use(set_frame_time_);
    if (set_frame_time_.Bind(1, row.id).Bind(2, Seconds(*stamp_utc)).Step() != SQLITE_DONE) {
      return Added::kFailed;
    }
    // Both the old and the new second are touched, since the frame's time leaves one and enters
    // the other.
    if (row.known_time) segments_.Touch(row.utc);
    segments_.Touch(Seconds(*stamp_utc));
  }

  const std::int64_t reception_id = next_reception_id_++;
  std::optional<std::int64_t> stamp_seconds;
  if (stamp_utc) stamp_seconds = Seconds(*stamp_utc);
  new_receptions_.push_back(
      {.id = reception_id,
       .frame_id = row.id,
       .source_id = source_id,
       .stamp = std::string(frame.stamp),
       .stamp_utc = stamp_seconds,
       .archived_at = archived_at,
       .live = frame.live,
       .wrapping_id = wrapping_id,
       .frame_text = wrapping.rebuilds ? std::string() : std::string(frame.frame_text),
       .station = std::string(frame.station)});
  // Recording the key makes the next Add of this key flush first, so FindReception and FrameOf see
  // these rows.
  new_keys_.insert(key);
  if (new_receptions_.size() >= kNewReceptionsKept && !InsertNew()) return Added::kFailed;
  // Deliveries name the reception by its id alone.
  if (stamp_utc && any_shared_record_ &&
      !RestoreShared(reception_id, raw_bytes, Seconds(*stamp_utc), frame.station)) {
    return Added::kFailed;
  }
  // RestoreShared runs first; where the delivery table rejects a second row for the same
  // destination and reception, this insert's ON CONFLICT DO NOTHING leaves the restored state
  // rather than waiting.
  if (frame.live && stamp_utc && !QueueLive(reception_id)) return Added::kFailed;
  return row.is_new ? Added::kNewFrame : Added::kNewReception;
}

// Without a UTC stamp ?3 stays unbound, so the query matches the stamp text among rows that also
// lack stamp_utc. ORDER BY id LIMIT 1 gives the oldest match; a step error sets failed, and no row
// gives id 0.
FrameStore::KnownReception FrameStore::FindReception(std::int64_t frame_id,
                                                     std::string_view station,
                                                     std::optional<UtcSeconds> stamp_utc,
                                                     std::string_view stamp) {
  const StatementUse use(find_reception_);
  find_reception_.Bind(1, frame_id).Bind(2, station).Bind(4, stamp);
  if (stamp_utc) find_reception_.Bind(3, Seconds(*stamp_utc));
  const int found = find_reception_.Step();
  if (found == SQLITE_ROW) {
    return {.id = find_reception_.Int(0), .source_id = find_reception_.Int(1)};
  }
  return {.failed = found != SQLITE_DONE};
}

// The reception row holds its first source; only a different later source goes to
// reception_source, where a repeat is ignored.
bool FrameStore::AddSource(std::int64_t reception_id, std::int64_t first_source_id,
                           std::int64_t source_id) {
  if (source_id == first_source_id) return true;
  const StatementUse use(add_source_);
  return add_source_.Bind(1, reception_id).Bind(2, source_id).Step() == SQLITE_DONE;
}

// Inserts, for each destination with a shared_reception row of the same payload, UTC second and
// station, a delivery row in state 1 for the new id; no match inserts nothing and still succeeds.
bool FrameStore::RestoreShared(std::int64_t reception_id, const RawBytes& raw_bytes,
                               std::int64_t stamp_utc, std::string_view station) {
  const StatementUse use(restore_shared_);
  return restore_shared_.Bind(1, reception_id)
             .BindBlob(2, raw_bytes)
             .Bind(3, stamp_utc)
             .Bind(4, station)
             .Step() == SQLITE_DONE;
}

// One state-0 row per destination; an empty list queues nothing and returns true, and the first
// failing insert stops the loop with earlier rows left in the transaction.
bool FrameStore::QueueLive(std::int64_t reception_id) {
  for (const std::string& destination : live_queues_) {
    const StatementUse use(queue_);
    if (queue_.Bind(1, destination).Bind(2, reception_id).Step() != SQLITE_DONE) return false;
  }
  return true;
}

}  // namespace zarvo
