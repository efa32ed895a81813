/*
 * Takes receptions out of a writable archive, chosen by source or by a range of frame times,
 * together with whatever then refers to nothing. Within one write transaction, Run lists the
 * chosen receptions and their sources in two temporary tables on the connection and sums them up;
 * WhatGoes stops there without committing. Forget goes on to record past deliveries, delete the
 * receptions, detach a source from receptions others still hold, re-time or delete their frames,
 * rebuild segments and drop sources left without receptions, then commits. FindSource and
 * PassHolding help build a choice, and ForgetText words a summary.
 */
#include "archive/archive_forget.h"

#include <array>
#include <cstdint>
#include <limits>

#include "archive/archive_import.h"
#include "archive/reception_row.h"
#include "archive/segment_store.h"
#include "archive/sqlite_statement.h"

namespace zarvo {
namespace {

// Whole seconds since the epoch, the form in which these statements bind and compare times.
std::int64_t Seconds(UtcSeconds time) { return time.time_since_epoch().count(); }

// The receptions and the sources a forget takes out, listed on the
// connection for the statements that follow.
constexpr const char* kListsAnew =
    "CREATE TEMP TABLE IF NOT EXISTS forgotten_reception(id INTEGER PRIMARY KEY); "
    "CREATE TEMP TABLE IF NOT EXISTS forgotten_source(id INTEGER PRIMARY KEY); "
    "DELETE FROM temp.forgotten_reception; DELETE FROM temp.forgotten_source";

// A reception of the source is listed only when no other source in reception_source also read it;
// those read elsewhere too stay and are handled by kLeaveSource.
constexpr const char* kReceptionsOfSource =
    "INSERT INTO temp.forgotten_reception SELECT r.id FROM reception r "
    "WHERE r.source_id = ?1 AND NOT EXISTS (SELECT 1 FROM reception_source rs "
    "WHERE rs.reception_id = r.id AND rs.source_id <> ?1)";
// Frames of no known time (NULL utc) never match the comparison, so a time choice never lists
// their receptions.
constexpr const char* kReceptionsOfFrames =
    "INSERT INTO temp.forgotten_reception SELECT r.id FROM frame f "
    "JOIN reception r ON r.frame_id = f.id WHERE f.utc >= ?1 AND f.utc < ?2";

// Both a reception's first source and every further one it was read from are listed, as candidates
// for deletion once their receptions are gone.
constexpr const char* kSourcesOfReceptions =
    "INSERT OR IGNORE INTO temp.forgotten_source "
    "SELECT r.source_id FROM reception r WHERE r.id IN temp.forgotten_reception UNION "
    "SELECT rs.source_id FROM reception_source rs WHERE rs.reception_id IN "
    "temp.forgotten_reception";

// Columns, in order: the receptions listed; the frames all of whose receptions are listed, which
// are the frames deleted (a frame with receptions 1 and 2, of which only 1 is listed, is not
// counted); the listed receptions delivered with state 1; and the earliest and latest time of
// their frames.
constexpr const char* kTotals =
    "SELECT (SELECT count(*) FROM temp.forgotten_reception), "
    "(SELECT count(*) FROM (SELECT DISTINCT frame_id FROM reception "
    "  WHERE id IN temp.forgotten_reception) t WHERE NOT EXISTS (SELECT 1 FROM reception o "
    "  WHERE o.frame_id = t.frame_id AND o.id NOT IN temp.forgotten_reception)), "
    "(SELECT count(DISTINCT reception_id) FROM delivery WHERE state = 1 AND "
    "  reception_id IN temp.forgotten_reception), "
    "(SELECT min(utc) FROM frame WHERE id IN (SELECT frame_id FROM reception "
    "  WHERE id IN temp.forgotten_reception)), "
    "(SELECT max(utc) FROM frame WHERE id IN (SELECT frame_id FROM reception "
    "  WHERE id IN temp.forgotten_reception))";
// Receptions of the source, first or further, that stay because another source read them too;
// without a source in the choice, the bound id is 0.
constexpr const char* kKeptReceptions =
    "SELECT count(*) FROM (SELECT id FROM reception WHERE source_id = ?1 UNION "
    "SELECT reception_id FROM reception_source WHERE source_id = ?1) "
    "WHERE id NOT IN temp.forgotten_reception";
constexpr const char* kSourceNames =
    "SELECT name FROM source WHERE id IN temp.forgotten_source ORDER BY name";

// Deliveries are recorded by what makes a reception the same, before the
// receptions go.
constexpr const char* kTakeOut = R"sql(
INSERT OR IGNORE INTO shared_reception(payload, stamp_utc, station, destination)
  SELECT f.payload, r.stamp_utc, r.station, d.destination
  FROM temp.forgotten_reception g JOIN reception r ON r.id = g.id
  JOIN frame f ON f.id = r.frame_id JOIN delivery d ON d.reception_id = r.id
  WHERE d.state = 1 AND r.stamp_utc IS NOT NULL;
DELETE FROM delivery WHERE reception_id IN temp.forgotten_reception;
DELETE FROM reception_source WHERE reception_id IN temp.forgotten_reception;
)sql";
// A reception read from several sources keeps another as its first.
constexpr std::array<const char*, 2> kLeaveSource = {
    "UPDATE reception SET source_id = (SELECT min(rs.source_id) FROM reception_source rs "
    "WHERE rs.reception_id = reception.id AND rs.source_id <> ?1) WHERE source_id = ?1",
    "DELETE FROM reception_source WHERE source_id = ?1 OR "
    "source_id = (SELECT r.source_id FROM reception r WHERE r.id = reception_id)"};
constexpr const char* kFramesTouched =
    "SELECT f.id, f.utc, f.stamped, f.payload FROM frame f WHERE f.id IN "
    "(SELECT frame_id FROM reception WHERE id IN temp.forgotten_reception)";
constexpr const char* kDeleteReceptions =
    "DELETE FROM reception WHERE id IN temp.forgotten_reception";
// How many receptions a frame still has and their earliest stamp time, from which SettleFrames
// deletes the frame or sets its new time.
constexpr const char* kFrameLeft =
    "SELECT count(*), min(stamp_utc) FROM reception WHERE frame_id = ?1";
constexpr const char* kDeleteFrame = "DELETE FROM frame WHERE id = ?1";
constexpr const char* kSetFrameTime = "UPDATE frame SET utc = ?2, stamped = ?3 WHERE id = ?1";
// A listed source goes only when, after the deletes, no reception names it, either as first or as
// a further source.
constexpr const char* kDeleteSources =
    "DELETE FROM source WHERE id IN temp.forgotten_source AND "
    "NOT EXISTS (SELECT 1 FROM reception r WHERE r.source_id = source.id) AND "
    "NOT EXISTS (SELECT 1 FROM reception_source rs WHERE rs.source_id = source.id)";

// A frame's time and stamped flag as they were before the forget, so SettleFrames can tell whether
// they changed and which segment held the frame.
struct TouchedFrame {
  std::int64_t id = 0;
  std::optional<std::int64_t> utc;
  bool stamped = false;
  RawBytes raw_bytes{};
};

// Lists the receptions of `choice` and their sources; the source's id (0
// for a pass), none on a failure.
std::optional<std::int64_t> ListReceptions(sqlite3* db, const ForgetChoice& choice) {
  // Clears both temporary lists, which stay on the connection from an earlier forget.
  if (!Exec(db, kListsAnew)) return std::nullopt;
  std::int64_t source_id = 0;
  if (choice.source) {
    SqliteStatement find(db, "SELECT id FROM source WHERE name = ?1");
    if (!find.Prepared()) return std::nullopt;
    const int step = find.Bind(1, *choice.source).Step();
    // A name not found leaves source_id at 0 without failing.
    if (step == SQLITE_ROW) source_id = find.Int(0);
    if (step != SQLITE_ROW && step != SQLITE_DONE) return std::nullopt;
    SqliteStatement list(db, kReceptionsOfSource);
    if (!list.Prepared() || list.Bind(1, source_id).Step() != SQLITE_DONE) return std::nullopt;
    // Named even where other sources hold all its receptions: it goes too.
    SqliteStatement named(db, "INSERT OR IGNORE INTO temp.forgotten_source VALUES(?1)");
    if (!named.Prepared() || named.Bind(1, source_id).Step() != SQLITE_DONE) return std::nullopt;
  }
  if (choice.frames) {
    SqliteStatement list(db, kReceptionsOfFrames);
    if (!list.Prepared()) return std::nullopt;
    // An absent end binds the extreme int64 value, so an open side takes every frame of a known
    // time on that side.
    list.Bind(1, choice.frames->from ? Seconds(*choice.frames->from)
                                     : std::numeric_limits<std::int64_t>::min())
        .Bind(2, choice.frames->to ? Seconds(*choice.frames->to)
                                   : std::numeric_limits<std::int64_t>::max());
    if (list.Step() != SQLITE_DONE) return std::nullopt;
  }
  // Fills forgotten_source from all listed receptions, so a time choice also lists every source it
  // touches.
  if (!Exec(db, kSourcesOfReceptions)) return std::nullopt;
  return source_id;
}

std::optional<ForgetSummary> Summarize(sqlite3* db, std::int64_t source_id) {
  SqliteStatement totals(db, kTotals);
  SqliteStatement kept(db, kKeptReceptions);
  SqliteStatement names(db, kSourceNames);
  if (!totals.Prepared() || !kept.Prepared() || !names.Prepared()) return std::nullopt;
  // Each column is an aggregate subquery, so one row always comes back; anything else is a
  // failure.
  if (totals.Step() != SQLITE_ROW) return std::nullopt;
  ForgetSummary summary;
  summary.receptions = totals.Int(0);
  summary.frames = totals.Int(1);
  summary.shared = totals.Int(2);
  summary.first = TimeAt(totals, 3);
  summary.last = TimeAt(totals, 4);
  if (kept.Bind(1, source_id).Step() != SQLITE_ROW) return std::nullopt;
  summary.kept_receptions = kept.Int(0);
  int step;
  while ((step = names.Step()) == SQLITE_ROW) summary.sources.push_back(TextAt(names, 0));
  if (step != SQLITE_DONE) return std::nullopt;
  return summary;
}

std::optional<std::vector<TouchedFrame>> FramesOfReceptions(sqlite3* db) {
  SqliteStatement frames(db, kFramesTouched);
  if (!frames.Prepared()) return std::nullopt;
  std::vector<TouchedFrame> touched;
  int step;
  while ((step = frames.Step()) == SQLITE_ROW) {
    TouchedFrame& frame = touched.emplace_back();
    frame.id = frames.Int(0);
    // A NULL utc stays none, telling SettleFrames the frame had no segment to rebuild.
    if (!frames.IsNull(1)) frame.utc = frames.Int(1);
    frame.stamped = frames.Int(2) != 0;
    frame.raw_bytes = RawBytesAt(frames, 3);
  }
  if (step != SQLITE_DONE) return std::nullopt;
  return touched;
}

// Once their receptions are gone: a frame left without one goes too, one
// that lost its earliest takes the next one's time, or its on-board clock's;
// the segments and buckets of their times are made anew.
bool SettleFrames(sqlite3* db, const std::vector<TouchedFrame>& touched) {
  SegmentStore segments(db);
  SqliteStatement left(db, kFrameLeft);
  SqliteStatement remove(db, kDeleteFrame);
  SqliteStatement set_time(db, kSetFrameTime);
  if (!segments.Prepared() || !left.Prepared() || !remove.Prepared() || !set_time.Prepared()) {
    return false;
  }
  for (const TouchedFrame& frame : touched) {
    // The old time's segment is touched even for a frame about to be deleted, so the rebuilt
    // segment no longer counts it.
    if (frame.utc) segments.Touch(*frame.utc);
    const StatementUse use_left(left);
    if (left.Bind(1, frame.id).Step() != SQLITE_ROW) return false;
    if (left.Int(0) == 0) {
      const StatementUse use(remove);
      if (remove.Bind(1, frame.id).Step() != SQLITE_DONE) return false;
      continue;
    }
    std::optional<std::int64_t> utc;
    const bool stamped = !left.IsNull(1);
    // The earliest remaining stamp sets the time; failing that, the on-board clock in the payload
    // does, and the frame is then no longer marked as stamped.
    if (stamped) {
      utc = left.Int(1);
    } else if (const auto obc = ObcUtc(frame.raw_bytes)) {
      utc = Seconds(*obc);
    }
    // An unchanged time and flag need neither a write nor a rebuild.
    if (utc == frame.utc && stamped == frame.stamped) continue;
    const StatementUse use(set_time);
    set_time.Bind(1, frame.id).Bind(3, stamped ? 1 : 0);
    if (utc) {
      set_time.Bind(2, *utc);
      // The new time's segment is touched as well, since the frame moves into it.
      segments.Touch(*utc);
    }
    if (set_time.Step() != SQLITE_DONE) return false;
  }
  return segments.Rebuild();
}
}  // namespace

ArchiveResult<std::optional<std::string>> ArchiveForget::FindSource(std::string_view name) const {
  SqliteStatement find(archive_.Db(), "SELECT name FROM source WHERE name = ?1");
  if (!find.Prepared()) return {{}, archive_.Failed("read")};
  // Tries the name as given, then as LogSourceName makes it from that text; returns the name as
  // stored, or none when neither is held.
  for (const std::string& candidate : {std::string(name), LogSourceName(std::string(name))}) {
    const StatementUse use(find);
    const int step = find.Bind(1, candidate).Step();
    if (step == SQLITE_ROW) return {TextAt(find, 0), {}};
    if (step != SQLITE_DONE) return {{}, archive_.Failed("read")};
  }
  return {};
}

ArchiveResult<std::optional<TimeRange>> ArchiveForget::PassHolding(UtcSeconds utc,
                                                                   const PassRule& rule) const {
  // A pass ends where two frames next to each other in time are not of one
  // pass, as PassGrouper numbers them.
  SqliteStatement earlier(archive_.Db(), "SELECT utc FROM frame WHERE utc <= ?1 ORDER BY utc DESC");
  SqliteStatement later(archive_.Db(), "SELECT utc FROM frame WHERE utc > ?1 ORDER BY utc");
  if (!earlier.Prepared() || !later.Prepared()) return {{}, archive_.Failed("read")};
  earlier.Bind(1, Seconds(utc));
  int step = earlier.Step();
  if (step != SQLITE_ROW && step != SQLITE_DONE) return {{}, archive_.Failed("read")};
  // Only a frame exactly at `utc` anchors a pass: the latest row at or before it must carry that
  // very time, or there is none.
  if (step == SQLITE_DONE || *TimeAt(earlier, 0) != utc) return {};
  UtcSeconds start = utc;
  // Earlier frames join while the rule holds each together with the pass's current start; later
  // ones join while it holds the current end together with each.
  while ((step = earlier.Step()) == SQLITE_ROW && rule.InOnePass(*TimeAt(earlier, 0), start)) {
    start = *TimeAt(earlier, 0);
  }
  if (step != SQLITE_ROW && step != SQLITE_DONE) return {{}, archive_.Failed("read")};
  UtcSeconds end = utc;
  later.Bind(1, Seconds(utc));
  while ((step = later.Step()) == SQLITE_ROW && rule.InOnePass(end, *TimeAt(later, 0))) {
    end = *TimeAt(later, 0);
  }
  if (step != SQLITE_ROW && step != SQLITE_DONE) return {{}, archive_.Failed("read")};
  // The end is the last frame plus one second so that the half-open range holds it: if the rule
  // keeps frames at 100, 130 and 160 together, 130 gives [100, 161).
  return {TimeRange{start, end + std::chrono::seconds{1}}, {}};
}

ArchiveResult<ForgetSummary> ArchiveForget::WhatGoes(const ForgetChoice& choice) {
  return Run(choice, false);
}

ArchiveResult<ForgetSummary> ArchiveForget::Forget(const ForgetChoice& choice) {
  return Run(choice, true);
}

ArchiveResult<ForgetSummary> ArchiveForget::Run(const ForgetChoice& choice, bool commit) {
  // Refusals come before any transaction begins, so a read-only or damaged archive is left
  // untouched.
  if (!archive_.writable_) {
    return {{}, FileError{archive_.path_, "written", "it was opened for reading only"}};
  }
  if (archive_.Damaged()) {
    return {{}, FileError{archive_.path_, "written", std::string(kArchiveDamageAdvice)}};
  }
  sqlite3* db = archive_.Db();
  const auto failed = [this] {
    return ArchiveResult<ForgetSummary>{{}, archive_.Failed("written")};
  };
  WriteTransaction transaction(db);
  if (!transaction.Open()) return failed();
  const std::optional<std::int64_t> source_id = ListReceptions(db, choice);
  if (!source_id) return failed();
  std::optional<ForgetSummary> summary = Summarize(db, *source_id);
  if (!summary) return failed();
  // WhatGoes returns here with the same summary Forget would give, and nothing is committed.
  if (!commit) return {std::move(*summary), {}};

  // Frames are gathered before the receptions go, as they can be found only through them; kTakeOut
  // likewise runs first, so past deliveries are recorded by payload, stamp, station and
  // destination while those rows still exist.
  const std::optional<std::vector<TouchedFrame>> touched = FramesOfReceptions(db);
  if (!touched || !Exec(db, kTakeOut) || !Exec(db, kDeleteReceptions)) return failed();
  if (choice.source) {
    // A reception also read from elsewhere stays, without this source.
    for (const char* sql : kLeaveSource) {
      SqliteStatement leave(db, sql);
      if (!leave.Prepared() || leave.Bind(1, *source_id).Step() != SQLITE_DONE) return failed();
    }
  }
  // Sources are deleted last, once no reception refers to them.
  if (!SettleFrames(db, *touched) || !Exec(db, kDeleteSources) || !transaction.Commit()) {
    return failed();
  }
  return {std::move(*summary), {}};
}

// Given 3 receptions with different first and last times, sources a, b and c, and 2 frames, this
// gives "3 receptions of <first> to <last>, read from a, b and c, and the 2 frames they leave
// without a reception". The time part appears only when both times are known, and "to" only when
// they differ.
std::string ForgetText(const ForgetSummary& summary) {
  std::string text =
      std::to_string(summary.receptions) + (summary.receptions == 1 ? " reception" : " receptions");
  if (summary.first && summary.last) {
    text += " of " + UtcIsoText(*summary.first);
    if (*summary.last != *summary.first) text += " to " + UtcIsoText(*summary.last);
  }
  if (!summary.sources.empty()) {
    text += ", read from ";
    for (std::size_t i = 0; i < summary.sources.size(); ++i) {
      // Commas go between names and " and " before the last, so two names read "a and b".
      if (i > 0) text += i + 1 == summary.sources.size() ? " and " : ", ";
      text += summary.sources[i];
    }
  }
  // "it leaves" or "they leave" follows the count of receptions, not of frames.
  text += ", and the " + std::to_string(summary.frames) +
          (summary.frames == 1 ? " frame" : " frames") +
          (summary.receptions == 1 ? " it leaves" : " they leave") + " without a reception";
  if (summary.shared > 0) {
    text += "; " + std::to_string(summary.shared) + " of them " +
            (summary.shared == 1 ? "was" : "were") +
            " shared already, and will not be shared again if read again";
  }
  if (summary.kept_receptions > 0) {
    text += "; " + std::to_string(summary.kept_receptions) +
            (summary.kept_receptions == 1 ? " reception" : " receptions") +
            " also read from another source stay";
  }
  return text;
}

}  // namespace zarvo
