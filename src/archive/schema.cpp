#include "archive/schema.h"

#include <chrono>
#include <thread>

#include "archive/segment_store.h"
#include "archive/sqlite_statement.h"

namespace zarvo {
namespace {

// Times are whole seconds since 1970, UTC. Texts from logs (stamps, paths)
// are kept byte for byte.
constexpr std::string_view kVersion1 = R"sql(
CREATE TABLE source(
  id INTEGER PRIMARY KEY,
  name TEXT NOT NULL UNIQUE  -- a log's absolute path, or a TNC's address
);
-- The bytes of a frame around its 80 payload digits, which most frames of a
-- station share.
CREATE TABLE wrapping(
  id INTEGER PRIMARY KEY,
  head BLOB NOT NULL,
  tail BLOB NOT NULL,
  UNIQUE(head, tail)
);
-- One row per distinct payload, found by its key: the on-board clock leads
-- it, so that frames, which mostly come in the order they were sent, extend
-- the index at its end instead of all over it.
CREATE TABLE frame(
  id INTEGER PRIMARY KEY,
  key INTEGER NOT NULL,    -- the on-board clock's bytes, year first, and 16 bits of a hash
  payload BLOB NOT NULL,   -- the 40 payload bytes
  utc INTEGER,             -- the frame's time; NULL when none is known
  stamped INTEGER NOT NULL   -- 1: utc is the earliest reception's, 0: the on-board clock's
);
CREATE INDEX frame_key ON frame(key);
CREATE INDEX frame_time ON frame(utc);
-- Each time a frame was heard or read: the same frame, source and stamp
-- text make the same reception. Ids stay as they are, for what refers to
-- them.
CREATE TABLE reception(
  id INTEGER PRIMARY KEY,
  frame_id INTEGER NOT NULL REFERENCES frame(id),
  source_id INTEGER NOT NULL REFERENCES source(id),
  stamp TEXT NOT NULL,     -- as read; may be empty
  stamp_utc INTEGER,       -- the stamp read as UTC, when it reads as one
  archived_at INTEGER NOT NULL,
  live INTEGER NOT NULL,   -- 1: this station heard it as it was sent
  wrapping_id INTEGER REFERENCES wrapping(id),
  frame_text BLOB          -- the whole frame, where the wrapping cannot rebuild it
);
CREATE INDEX reception_frame ON reception(frame_id);
-- The frames of one pass within one UTC day, summed up channel by channel,
-- so that statistics over many passes read a row per pass, not per frame.
-- Made anew from the frames for the times each write touches.
CREATE TABLE segment(
  start_utc INTEGER PRIMARY KEY,  -- its first frame's time
  end_utc INTEGER NOT NULL,       -- its last frame's
  pass_start INTEGER NOT NULL,    -- the first frame's time of its pass
  frames INTEGER NOT NULL,
  figures BLOB NOT NULL           -- per channel: least, greatest and sum of the values shown
);
PRAGMA application_id=1515345487;
PRAGMA user_version=1;
)sql";

// Filled from the frames by FillBuckets, in the same transaction.
constexpr std::string_view kVersion2 = R"sql(
-- A segment's frames within each five minutes of UTC, summed up the same
-- way, so that a chart of a few days reads a few rows per pass instead of
-- every frame. Made anew with the segments.
CREATE TABLE bucket(
  start_utc INTEGER PRIMARY KEY,  -- its first frame's time
  end_utc INTEGER NOT NULL,       -- its last frame's, within the same five minutes
  frames INTEGER NOT NULL,
  figures BLOB NOT NULL           -- as a segment's
);
PRAGMA user_version=2;
)sql";

constexpr std::string_view kVersion3 = R"sql(
-- Which receptions are passed on to each destination they are queued for,
-- and how that went; what waits is sent in id order.
CREATE TABLE delivery(
  destination TEXT NOT NULL,   -- 'sids', 'influx'
  reception_id INTEGER NOT NULL REFERENCES reception(id),
  state INTEGER NOT NULL,      -- 0 waiting, 1 delivered, 2 refused
  answer TEXT,                 -- a refusal's status and words
  PRIMARY KEY(destination, reception_id)
) WITHOUT ROWID;
CREATE INDEX delivery_waiting ON delivery(destination, reception_id) WHERE state = 0;
-- Receptions of one second, numbered in id order, stay apart as points of a
-- time series.
CREATE INDEX reception_second ON reception(stamp_utc);
PRAGMA user_version=3;
)sql";

// Element sets are kept as their two lines; the program reads them again.
constexpr std::string_view kVersion4 = R"sql(
-- Every element set read or fetched, once: old frames are computed with the
-- set of their time.
CREATE TABLE element_set(
  id INTEGER PRIMARY KEY,
  catalogue_number INTEGER NOT NULL,
  epoch_us INTEGER NOT NULL,   -- microseconds since 1970, UTC
  name TEXT NOT NULL,          -- from the name line; may be empty
  line1 TEXT NOT NULL,
  line2 TEXT NOT NULL,
  added_at INTEGER NOT NULL,
  UNIQUE(line1, line2)
);
-- When each address of element sets was last asked, so that it is asked
-- seldom.
CREATE TABLE element_fetch(
  url TEXT PRIMARY KEY,
  fetched_at INTEGER NOT NULL
) WITHOUT ROWID;
PRAGMA user_version=4;
)sql";

// A reception is one frame heard by one station in one second of its stamp
// (read as UTC; a stamp that reads as none counts by its text): the same
// reception read from a recorded log, a copy of it or a TNC is one row, and
// the files and TNCs it was read from are its sources. Every reception so far
// is this station's; duplicates go into the lowest id, with their sources,
// and their deliveries where that one has none for a destination (delivered
// wins over refused, refused over waiting).
constexpr std::string_view kVersion5 = R"sql(
-- The sources a reception was read from besides its own source_id.
CREATE TABLE reception_source(
  reception_id INTEGER NOT NULL REFERENCES reception(id),
  source_id INTEGER NOT NULL REFERENCES source(id),
  PRIMARY KEY(reception_id, source_id)
) WITHOUT ROWID;
-- '': this station; else the callsign of the station whose log it came from.
ALTER TABLE reception ADD COLUMN station TEXT NOT NULL DEFAULT '';

CREATE TEMP TABLE merged_reception(id INTEGER PRIMARY KEY, keep INTEGER NOT NULL);
INSERT INTO merged_reception
  SELECT id, keep FROM (
    SELECT r.id, (SELECT min(o.id) FROM reception o WHERE o.frame_id = r.frame_id AND
                  o.station = r.station AND
                  (o.stamp_utc = r.stamp_utc OR
                   (o.stamp_utc IS NULL AND r.stamp_utc IS NULL AND o.stamp = r.stamp))) AS keep
    FROM reception r)
  WHERE keep < id;
CREATE INDEX temp.merged_reception_keep ON merged_reception(keep);
INSERT OR IGNORE INTO reception_source(reception_id, source_id)
  SELECT m.keep, r.source_id FROM merged_reception m JOIN reception r ON r.id = m.id
  WHERE r.source_id <> (SELECT k.source_id FROM reception k WHERE k.id = m.keep);
UPDATE reception SET live = 1 WHERE live = 0 AND id IN
  (SELECT m.keep FROM merged_reception m JOIN reception r ON r.id = m.id WHERE r.live = 1);
INSERT OR IGNORE INTO delivery(destination, reception_id, state, answer)
  SELECT d.destination, m.keep, d.state, d.answer
  FROM merged_reception m JOIN delivery d ON d.reception_id = m.id;
UPDATE delivery SET state = 1, answer = NULL
  WHERE state <> 1 AND reception_id IN (SELECT keep FROM merged_reception) AND EXISTS
  (SELECT 1 FROM merged_reception m JOIN delivery o ON o.reception_id = m.id
   WHERE m.keep = delivery.reception_id AND o.destination = delivery.destination AND o.state = 1);
UPDATE delivery SET state = 2, answer =
  (SELECT o.answer FROM merged_reception m JOIN delivery o ON o.reception_id = m.id
   WHERE m.keep = delivery.reception_id AND o.destination = delivery.destination AND o.state = 2
   ORDER BY o.reception_id LIMIT 1)
  WHERE state = 0 AND reception_id IN (SELECT keep FROM merged_reception) AND EXISTS
  (SELECT 1 FROM merged_reception m JOIN delivery o ON o.reception_id = m.id
   WHERE m.keep = delivery.reception_id AND o.destination = delivery.destination AND o.state = 2);
DELETE FROM delivery WHERE reception_id IN (SELECT id FROM merged_reception);
DELETE FROM reception WHERE id IN (SELECT id FROM merged_reception);
DROP TABLE temp.merged_reception;
PRAGMA user_version=5;
)sql";

// What was shared outlives the reception: a log read again after its
// receptions were taken out must not be sent twice.
constexpr std::string_view kVersion6 = R"sql(
-- Receptions delivered to a destination and then taken out of the archive,
-- by what makes a reception the same (the frame's payload, the station and
-- the stamp's second); one archived again counts as delivered there.
CREATE TABLE shared_reception(
  payload BLOB NOT NULL,
  stamp_utc INTEGER NOT NULL,
  station TEXT NOT NULL,
  destination TEXT NOT NULL,
  PRIMARY KEY(payload, stamp_utc, station, destination)
) WITHOUT ROWID;
PRAGMA user_version=6;
)sql";

}  // namespace

const std::array<std::string_view, 6> kMigrations = {kVersion1, kVersion2, kVersion3,
                                                     kVersion4, kVersion5, kVersion6};

namespace {

struct FileState {
  std::int64_t application_id = 0;
  std::int64_t version = 0;
  std::int64_t objects = 0;  // tables, indexes, views and triggers
};

struct StateRead {
  FileState state;
  int result = SQLITE_OK;
};

// One statement, so that the three come from one state of the file while
// another program may be making it.
StateRead ReadState(sqlite3* db) {
  StateRead read;
  SqliteStatement statement(db,
                            "SELECT (SELECT application_id FROM pragma_application_id), "
                            "(SELECT user_version FROM pragma_user_version), "
                            "(SELECT count(*) FROM sqlite_schema)");
  if (!statement.Prepared()) {
    read.result = sqlite3_extended_errcode(db);
    return read;
  }
  const int step = statement.Step();
  if (step != SQLITE_ROW) {
    read.result = step;
    return read;
  }
  read.state = {statement.Int(0), statement.Int(1), statement.Int(2)};
  return read;
}

FileError Refused(const std::string& path, std::string reason) {
  return {path, "opened as an archive", std::move(reason)};
}

// Why the file is no archive this program can use as it is, or "".
std::string Objection(const FileState& state, bool for_writing) {
  const bool empty = state.application_id == 0 && state.version == 0 && state.objects == 0;
  if (!empty && state.application_id != kArchiveApplicationId) {
    return "it is a database of another program";
  }
  if (state.version > kArchiveVersion) {
    return "it was written by a newer version of this program (archive version " +
           std::to_string(state.version) + "; this one knows up to " +
           std::to_string(kArchiveVersion) + ")";
  }
  if (!for_writing && state.version < kArchiveVersion) {
    return empty ? "it holds no archive yet" : "it needs an upgrade, which only a write makes";
  }
  return {};
}

// The buckets of the frames an archive of version 1 holds: its segments and
// buckets made anew over all of its time.
bool FillBuckets(sqlite3* db) {
  SqliteStatement span(db, "SELECT min(utc), max(utc) FROM frame");
  if (!span.Prepared() || span.Step() != SQLITE_ROW) return false;
  if (span.IsNull(0)) return true;
  SegmentStore segments(db);
  if (!segments.Prepared()) return false;
  segments.Touch(span.Int(0));
  segments.Touch(span.Int(1));
  return segments.Rebuild();
}

}  // namespace

namespace {

struct Preparation {
  std::optional<FileError> error;
  bool busy = false;  // another connection held the file
};

Preparation TryToPrepare(sqlite3* db, const std::string& path, bool for_writing) {
  const auto sqlite_error = [&] {
    return Preparation{Refused(path, FailureText(db)),
                       (sqlite3_extended_errcode(db) & 0xFF) == SQLITE_BUSY};
  };
  StateRead read = ReadState(db);
  if (read.result == SQLITE_NOTADB) return {Refused(path, "it is not a database")};
  if (read.result != SQLITE_OK) return sqlite_error();
  if (std::string objection = Objection(read.state, for_writing); !objection.empty()) {
    return {Refused(path, std::move(objection))};
  }
  if (!for_writing || read.state.version == kArchiveVersion) return {};

  // Another program may be creating or upgrading it too: look again once
  // the write lock is ours. Large pages make the scans over time quicker and
  // the file smaller; the size only takes on a file that holds nothing yet.
  if (!Exec(db, "PRAGMA page_size=16384") || !Exec(db, "PRAGMA journal_mode=WAL") ||
      !Exec(db, "BEGIN IMMEDIATE")) {
    return sqlite_error();
  }
  read = ReadState(db);
  std::string objection =
      read.result == SQLITE_OK ? Objection(read.state, for_writing) : FailureText(db);
  for (auto version = read.state.version; objection.empty() && version < kArchiveVersion;
       ++version) {
    if (!Exec(db, kMigrations[static_cast<std::size_t>(version)])) objection = FailureText(db);
  }
  if (objection.empty() && read.state.version < 2 && !FillBuckets(db)) {
    objection = FailureText(db);
  }
  if (objection.empty() && !Exec(db, "COMMIT")) objection = FailureText(db);
  if (objection.empty()) return {};
  const bool busy = (sqlite3_extended_errcode(db) & 0xFF) == SQLITE_BUSY;
  Exec(db, "ROLLBACK");
  return {Refused(path, std::move(objection)), busy};
}

}  // namespace

std::optional<FileError> PrepareArchive(sqlite3* db, const std::string& path, bool for_writing) {
  // While another program creates the file or turns it to write-ahead
  // logging, SQLite may answer "database is locked" without waiting: try
  // again for as long as a write would wait.
  using std::chrono::steady_clock;
  const steady_clock::time_point give_up = steady_clock::now() + std::chrono::seconds(10);
  while (true) {
    Preparation preparation = TryToPrepare(db, path, for_writing);
    if (!preparation.busy || steady_clock::now() >= give_up) return std::move(preparation.error);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

}  // namespace zarvo
