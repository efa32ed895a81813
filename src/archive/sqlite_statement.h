#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace zarvo {

// One open SQLite connection; closed with the object.
using SqliteHandle = std::unique_ptr<sqlite3, decltype(&sqlite3_close_v2)>;

// A prepared statement, made once and reset after each use. SQL text is
// constant; every value is bound.
class SqliteStatement {
 public:
  SqliteStatement() = default;
  // Prepares `sql` on `db`; Prepared() tells whether that worked.
  SqliteStatement(sqlite3* db, std::string_view sql);

  bool Prepared() const { return statement_ != nullptr; }

  // Parameters are numbered from 1, as in the SQL (?1, ?2, ...).
  SqliteStatement& Bind(int index, std::int64_t value);
  SqliteStatement& Bind(int index, std::string_view text);
  SqliteStatement& BindBlob(int index, std::span<const std::uint8_t> bytes);
  SqliteStatement& BindNull(int index);

  // SQLITE_ROW, SQLITE_DONE or an error code.
  int Step();
  // Ready for new values; the bound ones are cleared.
  void Reset();

  // Columns are numbered from 0.
  bool IsNull(int column) const;
  std::int64_t Int(int column) const;
  std::string_view Text(int column) const;
  std::span<const std::uint8_t> Blob(int column) const;

 private:
  std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)> statement_{nullptr, &sqlite3_finalize};
};

// Runs SQL that hands back no rows (statements, pragmas); whether it worked.
bool Exec(sqlite3* db, std::string_view sql);

// Why the last call on `db` failed, in words a user can act on: read before
// any other call, which would clear it.
std::string FailureText(sqlite3* db);

// Resets a statement when the scope that used it ends, however it ends.
class StatementUse {
 public:
  explicit StatementUse(SqliteStatement& statement) : statement_(statement) {}
  ~StatementUse() { statement_.Reset(); }
  StatementUse(const StatementUse&) = delete;
  StatementUse& operator=(const StatementUse&) = delete;

 private:
  SqliteStatement& statement_;
};

// Reads take pages straight from the mapped file, not through read(). A
// hint: whether it took changes nothing else.
void MapFile(sqlite3* db);

// Takes the write lock and opens a write transaction, whether that worked.
// While it is open the file is not mapped: SQLite caches no mapped page, so
// a write's lookups would build and check each page anew at every touch.
bool BeginWrite(sqlite3* db);
// Commits or rolls back the transaction of BeginWrite; whether that worked.
// On a failure the reason is left for FailureText and the transaction may
// still be open.
bool EndWrite(sqlite3* db, bool commit);

// One write transaction, rolled back unless committed.
class WriteTransaction {
 public:
  explicit WriteTransaction(sqlite3* db) : db_(db), open_(BeginWrite(db)) {}
  ~WriteTransaction() {
    if (open_) EndWrite(db_, false);
  }
  WriteTransaction(const WriteTransaction&) = delete;
  WriteTransaction& operator=(const WriteTransaction&) = delete;

  bool Open() const { return open_; }
  bool Commit() {
    if (!open_ || !EndWrite(db_, true)) return false;
    open_ = false;
    return true;
  }

 private:
  sqlite3* db_;
  bool open_;
};

}  // namespace zarvo
