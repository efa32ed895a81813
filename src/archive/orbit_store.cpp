/*
 * Reads and writes the archive's orbit tables: element sets, the time each element-set address was
 * last fetched, and a count of UTC-stamped receptions. Each method prepares its statement on the
 * call and turns a failed prepare or step into archive_.Failed with "read" or "written". Only
 * AddElementSets opens its own write transaction.
 */
#include "archive/orbit_store.h"

#include "archive/sqlite_statement.h"

namespace zarvo {

// INSERT OR IGNORE skips a set a uniqueness constraint already holds, so sqlite3_changes adds 1
// per kept set and 0 per skipped one: three sets of which one is known give 2. Any failure returns
// before Commit with a count of 0.
ArchiveResult<int> OrbitStore::AddElementSets(std::span<const StoredElementSet> sets,
                                              UtcSeconds added_at) {
  sqlite3* db = archive_.Db();
  WriteTransaction transaction(db);
  SqliteStatement insert(db,
                         "INSERT OR IGNORE INTO element_set(catalogue_number, epoch_us, name, "
                         "line1, line2, added_at) VALUES(?1, ?2, ?3, ?4, ?5, ?6)");
  if (!transaction.Open() || !insert.Prepared()) return {0, archive_.Failed("written")};
  int added = 0;
  for (const StoredElementSet& set : sets) {
    const StatementUse use(insert);
    insert.Bind(1, set.catalogue_number)
        .Bind(2, set.epoch_us)
        .Bind(3, set.name)
        .Bind(4, set.line1)
        .Bind(5, set.line2)
        .Bind(6, added_at.time_since_epoch().count());
    if (insert.Step() != SQLITE_DONE) return {0, archive_.Failed("written")};
    added += sqlite3_changes(db);
  }
  if (!transaction.Commit()) return {0, archive_.Failed("written")};
  return {added, {}};
}

// Rows of equal epoch keep insertion order by id; a step error discards every row read so far.
ArchiveResult<std::vector<StoredElementSet>> OrbitStore::ElementSets() const {
  SqliteStatement select(archive_.Db(),
                         "SELECT name, line1, line2, catalogue_number, epoch_us FROM element_set "
                         "ORDER BY epoch_us, id");
  if (!select.Prepared()) return {{}, archive_.Failed("read")};
  ArchiveResult<std::vector<StoredElementSet>> result;
  int step;
  while ((step = select.Step()) == SQLITE_ROW) {
    result.value.push_back({std::string(select.Text(0)), std::string(select.Text(1)),
                            std::string(select.Text(2)), static_cast<int>(select.Int(3)),
                            select.Int(4)});
  }
  if (step != SQLITE_DONE) return {{}, archive_.Failed("read")};
  return result;
}

ArchiveResult<std::optional<UtcSeconds>> OrbitStore::LastFetch(std::string_view url) const {
  SqliteStatement select(archive_.Db(), "SELECT fetched_at FROM element_fetch WHERE url = ?1");
  if (!select.Prepared()) return {{}, archive_.Failed("read")};
  select.Bind(1, url);
  const int step = select.Step();
  // No row for the address is a success with an empty optional, not an error.
  if (step == SQLITE_DONE) return {};
  if (step != SQLITE_ROW) return {{}, archive_.Failed("read")};
  return {UtcSeconds{std::chrono::seconds{select.Int(0)}}, {}};
}

std::optional<FileError> OrbitStore::SetLastFetch(std::string_view url, UtcSeconds at) {
  // The conflict target makes url unique, so an address fetched again has its one row's time
  // replaced.
  SqliteStatement upsert(archive_.Db(),
                         "INSERT INTO element_fetch(url, fetched_at) VALUES(?1, ?2) "
                         "ON CONFLICT(url) DO UPDATE SET fetched_at = excluded.fetched_at");
  if (!upsert.Prepared()) return archive_.Failed("written");
  upsert.Bind(1, url).Bind(2, at.time_since_epoch().count());
  if (upsert.Step() != SQLITE_DONE) return archive_.Failed("written");
  return std::nullopt;
}

ArchiveResult<long long> OrbitStore::ReceptionsStamped(UtcSeconds from, UtcSeconds to) const {
  // BETWEEN includes both ends; receptions whose stamp_utc is NULL never match.
  SqliteStatement count(archive_.Db(),
                        "SELECT count(*) FROM reception WHERE stamp_utc BETWEEN ?1 AND ?2");
  if (!count.Prepared()) return {0, archive_.Failed("read")};
  count.Bind(1, from.time_since_epoch().count()).Bind(2, to.time_since_epoch().count());
  if (count.Step() != SQLITE_ROW) return {0, archive_.Failed("read")};
  return {count.Int(0), {}};
}

}  // namespace zarvo
