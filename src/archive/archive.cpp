/*
 * Keeps telemetry frames in an SQLite archive, answers time-range reads over frames, passes,
 * receptions and summaries, and writes through ArchiveBatch, one transaction per batch. A
 * Connection carries the handle, a FrameStore made at the first batch, the destinations for live
 * queues, and a damage flag. Failed sets that flag when SQLite reports damage, and from then on no
 * batch starts. A writable archive remembers its file's device and inode. Each batch calls
 * FollowPath, which reopens the path if another file now stands there. Readers open through
 * ReaderUri, read-only.
 */
#include "archive/archive.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <limits>

#include "archive/frame_store.h"
#include "archive/pass_grouping.h"
#include "archive/reception_row.h"
#include "archive/schema.h"
#include "archive/sqlite_statement.h"
#include "decoder/output_file.h"

namespace zarvo {

// Swapped whole by FollowPath; readers reach the handle through it.
struct Archive::Connection {
  // Closed with sqlite3_close_v2 when the connection goes.
  SqliteHandle db{nullptr, &sqlite3_close_v2};
  std::unique_ptr<FrameStore> store;  // made at the first write
  std::vector<std::string> live_queues;
  bool damaged = false;  // a write found the file damaged: no more writes
};

namespace {

std::int64_t Seconds(UtcSeconds time) { return time.time_since_epoch().count(); }

// A missing bound becomes the int64 extreme, so one statement with ?1 and ?2 serves open and
// closed ranges alike.
std::int64_t From(const TimeRange& range) {
  return range.from ? Seconds(*range.from) : std::numeric_limits<std::int64_t>::min();
}
std::int64_t To(const TimeRange& range) {
  return range.to ? Seconds(*range.to) : std::numeric_limits<std::int64_t>::max();
}

// Several statements of one query read the same state of the file, whatever
// another program writes meanwhile.
class ReadSnapshot {
 public:
  // Begins only in autocommit mode. Inside a transaction already open, such as a batch's, db_ is
  // null and neither BEGIN nor COMMIT is issued, so that transaction is left alone. The deferred
  // BEGIN takes its snapshot at the first read.
  explicit ReadSnapshot(sqlite3* db) : db_(sqlite3_get_autocommit(db) != 0 ? db : nullptr) {
    if (db_ != nullptr) Exec(db_, "BEGIN");
  }
  ~ReadSnapshot() {
    if (db_ != nullptr) Exec(db_, "COMMIT");
  }
  ReadSnapshot(const ReadSnapshot&) = delete;
  ReadSnapshot& operator=(const ReadSnapshot&) = delete;

 private:
  sqlite3* db_;
};

// SQLite's word for a file that is not what it should be.
bool IsDamage(int code) {
  // Open turns extended codes on, so the low byte gives the primary code: SQLITE_CORRUPT_VTAB
  // counts as SQLITE_CORRUPT.
  const int primary = code & 0xFF;
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

// The file as an SQLite URI: "%", "?" and "#" would be read as its syntax.
std::string FileUri(const std::string& path) {
  std::string uri = "file:";
  for (const char c : path) {
    // Example: "#" becomes "%23". Other characters pass unchanged.
    if (c == '%' || c == '?' || c == '#') {
      uri.push_back('%');
      uri.push_back(UpperHexDigit(c >> 4));
      uri.push_back(UpperHexDigit(c));
    } else {
      uri.push_back(c);
    }
  }
  return uri;
}

// How a reader opens the file, which needs to read it and nothing more.
// Writers keep the WAL's side files (-wal, -shm) after they close, so a
// reader finds them and reads through them without making any. An archive
// last closed by a writer that removed them holds everything in the main
// file; SQLite would make them anew (owned by the reader, or failing in a
// folder it may not write), so it is read as a file no one changes.
std::string ReaderUri(const std::string& path) {
  // An error while checking counts as the file being absent.
  std::error_code error;
  const bool side_files = std::filesystem::exists(path + "-wal", error) ||
                          std::filesystem::exists(path + "-shm", error);
  // immutable=1 makes SQLite take no locks and make no side files for a file it assumes never
  // changes.
  return FileUri(path) + (side_files ? "?mode=ro" : "?mode=ro&immutable=1");
}

}  // namespace

WriteCounts& WriteCounts::operator+=(const WriteCounts& other) {
  frames += other.frames;
  new_frames += other.new_frames;
  new_receptions += other.new_receptions;
  not_archived += other.not_archived;
  return *this;
}

Archive::Archive(std::string path, std::unique_ptr<Connection> connection, bool writable)
    : path_(std::move(path)), connection_(std::move(connection)), writable_(writable) {}

Archive::~Archive() = default;

// Reads SQLite's last error on this connection. On damage it also sets the flag that stops later
// batches, and appends the advice.
FileError Archive::Failed(std::string action) const {
  sqlite3* db = connection_->db.get();
  std::string reason = FailureText(db);
  if (IsDamage(sqlite3_errcode(db))) {
    connection_->damaged = true;
    reason += "; " + std::string(kArchiveDamageAdvice);
  }
  return {path_, std::move(action), std::move(reason)};
}

ArchiveResult<std::vector<std::string>> Archive::Damage() const {
  // integrity_check gives one row "ok" when all is well, else one row per problem. An empty result
  // means no damage found.
  SqliteStatement check(Db(), "PRAGMA integrity_check");
  if (!check.Prepared()) return {{}, Failed("checked")};
  ArchiveResult<std::vector<std::string>> result;
  int step;
  while ((step = check.Step()) == SQLITE_ROW) {
    std::string problem(check.Text(0));
    if (problem != "ok") result.value.push_back(std::move(problem));
  }
  // A file too damaged to be walked at all fails the check itself.
  if (step != SQLITE_DONE) result.value.push_back(sqlite3_errmsg(Db()));
  return result;
}

std::optional<FileError> Archive::BackUpTo(const std::string& to) const {
  std::error_code same_error;
  // equivalent is false when `to` does not exist yet, so the plain path comparison still catches
  // the same name.
  if (std::filesystem::equivalent(path_, to, same_error) || to == path_) {
    return FileError{to, "written", "it is the archive itself; name another file"};
  }
  // The copy goes to a temporary file beside `to` and is renamed over it only when complete. A
  // failed backup thus leaves `to` untouched, and `fail` removes the temporary file. The
  // descriptor is closed because SQLite opens the file by path.
  const TempFile temp = CreateTempFileBeside(to);
  if (temp.fd < 0) return FileError{to, "written", std::strerror(temp.error)};
  ::close(temp.fd);
  const auto fail = [&](std::string reason) {
    std::filesystem::remove(temp.path, same_error);
    return FileError{to, "written", std::move(reason)};
  };
  SqliteHandle copy{nullptr, &sqlite3_close_v2};
  sqlite3* copy_db = nullptr;
  const int opened = sqlite3_open_v2(temp.path.c_str(), &copy_db, SQLITE_OPEN_READWRITE, nullptr);
  copy.reset(copy_db);
  if (opened != SQLITE_OK) return fail(sqlite3_errstr(opened));
  // In one step: a read of one moment, which WAL lets writers go on beside.
  sqlite3_backup* backup = sqlite3_backup_init(copy_db, "main", Db(), "main");
  if (backup == nullptr) return fail(sqlite3_errmsg(copy_db));
  // -1 copies every page in this one step.
  const int stepped = sqlite3_backup_step(backup, -1);
  sqlite3_backup_finish(backup);
  if (stepped != SQLITE_DONE) {
    // The source's error is preferred: a damaged archive shows there, and not in the step's own
    // code.
    const int code = sqlite3_errcode(Db()) != SQLITE_OK ? sqlite3_errcode(Db()) : stepped;
    std::string reason = sqlite3_errstr(code);
    if (IsDamage(code)) reason += "; " + std::string(kArchiveDamageAdvice);
    return fail(std::move(reason));
  }
  // Released first, so the handle is closed here and not again by `copy`.
  if (sqlite3_close_v2(copy.release()) != SQLITE_OK) return fail("it could not be closed");
  if (::rename(temp.path.c_str(), to.c_str()) != 0) return fail(std::strerror(errno));
  return std::nullopt;
}

// kRead and the other writing access need an existing file. Only kWrite creates the file and its
// folder, and opens with SQLITE_OPEN_CREATE.
ArchiveOpening Archive::Open(const std::string& path, ArchiveAccess access,
                             std::chrono::milliseconds busy_wait) {
  const bool for_writing = access != ArchiveAccess::kRead;
  const auto refused = [&path](std::string reason) {
    return ArchiveOpening{nullptr, FileError{path, "opened as an archive", std::move(reason)}};
  };
  std::error_code error;
  if (access != ArchiveAccess::kWrite && !std::filesystem::exists(path, error)) {
    return refused("there is no archive there yet");
  }
  if (access == ArchiveAccess::kWrite) {
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    // An existing folder is no error.
    if (!folder.empty()) std::filesystem::create_directories(folder, error);
    if (error) return refused("its folder could not be made: " + error.message());
  }

  // SQLite counts its memory under a lock that every allocation takes; the
  // archive reads no such counts. Has no effect once SQLite has started.
  static const int kNoMemoryCounts = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
  (void)kNoMemoryCounts;

  auto connection = std::make_unique<Connection>();
  sqlite3* db = nullptr;
  const int flags = (access == ArchiveAccess::kWrite ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE
                     : for_writing                   ? SQLITE_OPEN_READWRITE
                                                     : SQLITE_OPEN_READONLY) |
                    SQLITE_OPEN_NOMUTEX;
  const int opened =
      for_writing ? sqlite3_open_v2(path.c_str(), &db, flags, nullptr)
                  : sqlite3_open_v2(ReaderUri(path).c_str(), &db, flags | SQLITE_OPEN_URI, nullptr);
  // Kept even on failure: the handle carries the message and must still be closed.
  connection->db.reset(db);
  if (opened != SQLITE_OK) {
    return refused(db != nullptr ? FailureText(db) : sqlite3_errstr(opened));
  }
  // Needed by IsDamage's masking and by the extended codes in messages.
  sqlite3_extended_result_codes(db, 1);
  sqlite3_busy_timeout(db, static_cast<int>(busy_wait.count()));
  if (for_writing) {
    int keep = 1;
    // Keeps the -wal and -shm files after close, which ReaderUri relies on for readers.
    sqlite3_file_control(db, "main", SQLITE_FCNTL_PERSIST_WAL, &keep);
  }
  // SQLite falls back to reading a file the system will not let it write.
  if (for_writing && sqlite3_db_readonly(db, "main") == 1) return refused("it is read-only");
  // A damaged file refuses with the same advice as a failed write.
  if (auto refusal = PrepareArchive(db, path, for_writing)) {
    if (IsDamage(sqlite3_errcode(db))) refusal->reason += "; " + std::string(kArchiveDamageAdvice);
    return {nullptr, std::move(refusal)};
  }
  MapFile(db);

  // WAL makes a commit safe once the log is written, so NORMAL loses no
  // frame to a crashed program, only to a lost power supply. A large cache
  // holds the pages a large import touches; the log is cut back after it.
  // Damage is found where a write reads its pages: cell_size_check makes
  // that reading stricter, for a little CPU; a whole check is archive check.
  if (for_writing && !Exec(db,
                           "PRAGMA synchronous=NORMAL; PRAGMA cache_size=-65536; "
                           "PRAGMA journal_size_limit=67108864; PRAGMA cell_size_check=ON")) {
    return refused(FailureText(db));
  }
  // Made with new because the constructor is private to Open.
  auto archive = std::unique_ptr<Archive>(new Archive(path, std::move(connection), for_writing));
  archive->busy_wait_ = busy_wait;
  // The identity FollowPath compares with before each batch.
  struct stat file {};
  if (::stat(path.c_str(), &file) == 0) {
    archive->device_ = file.st_dev;
    archive->inode_ = file.st_ino;
  }
  return {std::move(archive), {}};
}

// Readers never follow, and value is true only when the file was reopened. Example: the archive
// was moved away and a new file made at the path; the new connection starts with no FrameStore, so
// the next batch makes one, and the live queues are carried over.
ArchiveResult<bool> Archive::FollowPath() {
  if (!writable_) return {};
  struct stat file {};
  if (::stat(path_.c_str(), &file) == 0 && file.st_dev == device_ && file.st_ino == inode_) {
    return {};
  }
  ArchiveOpening anew = Open(path_, ArchiveAccess::kWrite, busy_wait_);
  if (anew.error) return {false, std::move(anew.error)};
  anew.archive->connection_->live_queues = std::move(connection_->live_queues);
  connection_ = std::move(anew.archive->connection_);
  device_ = anew.archive->device_;
  inode_ = anew.archive->inode_;
  return {true, {}};
}

// Gives the frames in the range in time order, each with its pass number, then frames without a
// time by id with pass 0. The untimed frames come only when range.Open() holds. One snapshot
// covers both statements, and `frame` is reused, each row overwriting its fields.
std::optional<FileError> Archive::ForEachFrame(
    const TimeRange& range, const std::function<void(const ArchivedFrame&)>& on_frame,
    const PassRule& rule) const {
  sqlite3* db = connection_->db.get();
  const ReadSnapshot snapshot(db);
  SqliteStatement timed(db,
                        "SELECT id, utc, payload FROM frame WHERE utc >= ?1 AND utc < ?2 "
                        "ORDER BY utc");
  if (!timed.Prepared()) return Failed("read");
  timed.Bind(1, From(range)).Bind(2, To(range));
  PassGrouper passes(rule);
  ArchivedFrame frame;
  int step;
  while ((step = timed.Step()) == SQLITE_ROW) {
    frame.id = timed.Int(0);
    frame.utc = UtcSeconds{std::chrono::seconds{timed.Int(1)}};
    // PassGrouper is fed times in rising order, which ORDER BY utc provides.
    frame.pass = passes.Next(*frame.utc);
    frame.raw_bytes = RawBytesAt(timed, 2);
    on_frame(frame);
  }
  if (step != SQLITE_DONE) return Failed("read");
  if (!range.Open()) return std::nullopt;

  SqliteStatement untimed(db, "SELECT id, payload FROM frame WHERE utc IS NULL ORDER BY id");
  if (!untimed.Prepared()) return Failed("read");
  frame.utc.reset();
  frame.pass = 0;
  while ((step = untimed.Step()) == SQLITE_ROW) {
    frame.id = untimed.Int(0);
    frame.raw_bytes = RawBytesAt(untimed, 1);
    on_frame(frame);
  }
  if (step != SQLITE_DONE) return Failed("read");
  return std::nullopt;
}

// Groups the frame times into passes, with a pass's start and end its first and last frame times.
// A pass's predicted highest elevation comes from the prediction at its first frame. Its sources
// are then read per pass, both direct and through reception_source, sorted by name with UNION
// dropping repeats.
ArchiveResult<std::vector<Pass>> Archive::Passes(const TimeRange& range,
                                                 const PassRule& rule) const {
  sqlite3* db = connection_->db.get();
  const ReadSnapshot snapshot(db);
  ArchiveResult<std::vector<Pass>> result;
  std::vector<Pass>& passes = result.value;
  SqliteStatement times(db, "SELECT utc FROM frame WHERE utc >= ?1 AND utc < ?2 ORDER BY utc");
  SqliteStatement sources(db,
                          "SELECT name FROM source WHERE id IN ("
                          "SELECT r.source_id FROM frame f JOIN reception r ON r.frame_id = f.id "
                          "WHERE f.utc >= ?1 AND f.utc <= ?2 UNION "
                          "SELECT rs.source_id FROM frame f JOIN reception r ON r.frame_id = f.id "
                          "JOIN reception_source rs ON rs.reception_id = r.id "
                          "WHERE f.utc >= ?1 AND f.utc <= ?2) ORDER BY name");
  if (!times.Prepared() || !sources.Prepared()) return {{}, Failed("read")};

  times.Bind(1, From(range)).Bind(2, To(range));
  PassGrouper grouper(rule);
  int step;
  while ((step = times.Step()) == SQLITE_ROW) {
    const UtcSeconds utc{std::chrono::seconds{times.Int(0)}};
    const int number = grouper.Next(utc);
    if (passes.empty() || passes.back().number != number) {
      passes.emplace_back();
      passes.back().number = number;
      passes.back().start = utc;
      // Left unset when no predicted pass covers the first frame.
      if (const auto predicted = rule.PredictedAt(utc)) {
        passes.back().max_elevation = rule.Predicted()[*predicted].max_elevation_deg;
      }
    }
    passes.back().end = utc;
    ++passes.back().frames;
  }
  if (step != SQLITE_DONE) return {{}, Failed("read")};

  for (Pass& pass : passes) {
    const StatementUse use(sources);
    // Both bounds inclusive here, since end is the last frame's own time.
    sources.Bind(1, Seconds(pass.start)).Bind(2, Seconds(pass.end));
    while ((step = sources.Step()) == SQLITE_ROW) pass.sources.push_back(TextAt(sources, 0));
    if (step != SQLITE_DONE) return {{}, Failed("read")};
  }
  return result;
}

std::optional<FileError> Archive::ForEachReception(
    std::int64_t after_id,
    const std::function<void(const ArchivedReception&)>& on_reception) const {
  // Built once per process, on the first call.
  static const std::string kSql = "SELECT " + std::string(kReceptionColumns) + " FROM " +
                                  std::string(kReceptionTables) + " WHERE r.id > ?1 ORDER BY r.id";
  SqliteStatement receptions(connection_->db.get(), kSql);
  if (!receptions.Prepared()) return Failed("read");
  // after_id works as a cursor: passing the last id seen gives only newer receptions, in id order.
  receptions.Bind(1, after_id);
  int step;
  while ((step = receptions.Step()) == SQLITE_ROW) on_reception(ReceptionAt(receptions));
  if (step != SQLITE_DONE) return Failed("read");
  return std::nullopt;
}

std::optional<FileError> Archive::ForEachFirstReception(
    const TimeRange& range,
    const std::function<void(const ArchivedReception&)>& on_reception) const {
  // A frame's time is its earliest stamp's: the reception ordered first here.
  static const std::string kSql =
      "SELECT " + std::string(kReceptionColumns) +
      " FROM frame f JOIN reception r ON r.id = (SELECT id FROM reception WHERE frame_id = f.id "
      "ORDER BY stamp_utc IS NULL, stamp_utc, id LIMIT 1) "
      "JOIN source s ON s.id = r.source_id LEFT JOIN wrapping w ON w.id = r.wrapping_id "
      "WHERE f.utc >= ?1 AND f.utc < ?2 ORDER BY f.utc";
  // Frames without a reception have no row, and frames without a time never match the time range.
  SqliteStatement receptions(connection_->db.get(), kSql);
  if (!receptions.Prepared()) return Failed("read");
  receptions.Bind(1, From(range)).Bind(2, To(range));
  int step;
  while ((step = receptions.Step()) == SQLITE_ROW) on_reception(ReceptionAt(receptions));
  if (step != SQLITE_DONE) return Failed("read");
  return std::nullopt;
}

// Example: segments start at 10:00, 10:30 and 11:00, and the range starts at 10:45. The latest
// start at or before 10:45 is 10:30, so the reading begins there. When none starts before the
// range, coalesce gives the range's start.
std::optional<FileError> Archive::ForEachSegment(
    const TimeRange& range, const std::function<void(const Segment&)>& on_segment) const {
  // Segments do not overlap: of those that start before the range, only the
  // last can reach into it.
  return ForEachSummary(
      "SELECT start_utc, end_utc, pass_start, frames, figures FROM segment "
      "WHERE start_utc < ?2 AND end_utc >= ?1 AND start_utc >= "
      "coalesce((SELECT max(start_utc) FROM segment WHERE start_utc <= ?1), ?1) "
      "ORDER BY start_utc",
      range, on_segment);
}

// The same rule over buckets. The third column is the bucket's own start, so each bucket is given
// as its own pass start.
std::optional<FileError> Archive::ForEachBucket(
    const TimeRange& range, const std::function<void(const Segment&)>& on_bucket) const {
  return ForEachSummary(
      "SELECT start_utc, end_utc, start_utc, frames, figures FROM bucket "
      "WHERE start_utc < ?2 AND end_utc >= ?1 AND start_utc >= "
      "coalesce((SELECT max(start_utc) FROM bucket WHERE start_utc <= ?1), ?1) "
      "ORDER BY start_utc",
      range, on_bucket);
}

// Summaries already given stay given when a later row's figures fail to decode; the walk stops
// there with an error.
std::optional<FileError> Archive::ForEachSummary(
    const char* sql, const TimeRange& range,
    const std::function<void(const Segment&)>& on_summary) const {
  SqliteStatement summaries(connection_->db.get(), sql);
  if (!summaries.Prepared()) return Failed("read");
  summaries.Bind(1, From(range)).Bind(2, To(range));
  int step;
  while ((step = summaries.Step()) == SQLITE_ROW) {
    const auto blob = summaries.Blob(4);
    const auto figures =
        DecodeFigures(std::string_view(reinterpret_cast<const char*>(blob.data()), blob.size()));
    if (!figures) return FileError{path_, "read", "a segment's figures are damaged"};
    on_summary({*TimeAt(summaries, 0), *TimeAt(summaries, 1), *TimeAt(summaries, 2),
                summaries.Int(3), *figures});
  }
  if (step != SQLITE_DONE) return Failed("read");
  return std::nullopt;
}

// The end is one second past the latest frame, so a half-open `utc < to` read includes it. No
// timed frame gives none.
ArchiveResult<std::optional<TimeRange>> Archive::FrameTimes() const {
  // Apart, so that each is one step along the time index, not a scan.
  SqliteStatement times(connection_->db.get(),
                        "SELECT (SELECT min(utc) FROM frame), (SELECT max(utc) FROM frame)");
  if (!times.Prepared() || times.Step() != SQLITE_ROW) return {{}, Failed("read")};
  if (times.IsNull(0)) return {};
  return {TimeRange{*TimeAt(times, 0), *TimeAt(times, 1) + std::chrono::seconds{1}}, {}};
}

// No segment gives none. The end is one second past the segment's end, as in FrameTimes.
ArchiveResult<std::optional<TimeRange>> Archive::LastPass() const {
  // The latest segment ends the latest pass and knows where it began.
  SqliteStatement last(connection_->db.get(),
                       "SELECT pass_start, end_utc FROM segment ORDER BY start_utc DESC LIMIT 1");
  if (!last.Prepared()) return {{}, Failed("read")};
  const int step = last.Step();
  if (step == SQLITE_DONE) return {};
  if (step != SQLITE_ROW) return {{}, Failed("read")};
  return {TimeRange{*TimeAt(last, 0), *TimeAt(last, 1) + std::chrono::seconds{1}}, {}};
}

sqlite3* Archive::Db() const { return connection_->db.get(); }

bool Archive::Damaged() const { return connection_->damaged; }

// Given to the FrameStore when it is made at the first batch, and carried over when FollowPath
// reopens.
void Archive::QueueLiveReceptionsFor(std::vector<std::string> destinations) {
  connection_->live_queues = std::move(destinations);
}

ArchiveResult<ArchiveCounts> Archive::Counts() const {
  SqliteStatement counts(connection_->db.get(),
                         "SELECT (SELECT count(*) FROM frame), (SELECT count(*) FROM reception), "
                         "(SELECT count(*) FROM source)");
  if (!counts.Prepared() || counts.Step() != SQLITE_ROW) return {{}, Failed("read")};
  return {{counts.Int(0), counts.Int(1), counts.Int(2)}, {}};
}

// The checks run in order, and the first failure sets error_; from then on Add does nothing and
// Commit returns it. open_ is set only after the transaction began, so Rollback ends only a
// transaction that exists.
ArchiveBatch::ArchiveBatch(Archive& archive, UtcSeconds archived_at)
    : archive_(archive), archived_at_(Seconds(archived_at)) {
  if (!archive_.writable_) {
    error_ = FileError{archive_.path_, "written", "it was opened for reading only"};
    return;
  }
  if (archive_.connection_->damaged) {
    error_ = FileError{archive_.path_, "written", std::string(kArchiveDamageAdvice)};
    return;
  }
  const ArchiveResult<bool> followed = archive_.FollowPath();
  if (followed.error) {
    error_ = followed.error;
    return;
  }
  // Tells the caller the batch writes to a file opened anew.
  made_anew_ = followed.value;
  Archive::Connection& connection = *archive_.connection_;
  if (!connection.store) {
    auto store = std::make_unique<FrameStore>(connection.db.get(), connection.live_queues);
    if (!store->Prepared()) {
      error_ = archive_.Failed("written");
      return;
    }
    connection.store = std::move(store);
  }
  if (!BeginWrite(connection.db.get())) {
    error_ = archive_.Failed("written");
    return;
  }
  open_ = true;
  // Fail rolls back the transaction just begun.
  if (!connection.store->BeginWrite()) Fail();
}

ArchiveBatch::~ArchiveBatch() { Rollback(); }

void ArchiveBatch::Add(const ReceivedFrame& frame) {
  if (error_) return;
  ++counts_.frames;
  switch (archive_.connection_->store->Add(frame, archived_at_)) {
    case FrameStore::Added::kNewFrame:
      // A new frame comes with its first reception, so both counts rise.
      ++counts_.new_frames;
      ++counts_.new_receptions;
      break;
    case FrameStore::Added::kNewReception:
      ++counts_.new_receptions;
      break;
    case FrameStore::Added::kKnown:
      break;
    case FrameStore::Added::kNotArchived:
      ++counts_.not_archived;
      break;
    case FrameStore::Added::kFailed:
      // Counts taken before the failure stay. Later Adds return at once, since error_ is now set.
      Fail();
      break;
  }
}

std::optional<FileError> ArchiveBatch::Commit() {
  if (error_) return error_;
  if (!archive_.connection_->store->FinishWrite() ||
      !EndWrite(archive_.connection_->db.get(), true)) {
    Fail();
    return error_;
  }
  // Cleared so the destructor's Rollback leaves the committed writes.
  open_ = false;
  return std::nullopt;
}

void ArchiveBatch::Fail() {
  // Read before the rollback, so the failing write's message is kept.
  error_ = archive_.Failed("written");
  Rollback();
}

// The destructor calls this too, so a batch ended without Commit undoes its writes.
// ForgetUncommitted lets the store drop what it held from the rolled-back writes.
void ArchiveBatch::Rollback() {
  if (!open_) return;
  EndWrite(archive_.connection_->db.get(), false);
  archive_.connection_->store->ForgetUncommitted();
  open_ = false;
}

}  // namespace zarvo
