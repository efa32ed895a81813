/*
 * Wraps the SQLite C API so that each statement is prepared once, owned by a finalizing pointer
 * and reused through Reset. Binds return the statement, so calls can be chained. Free functions
 * run plain SQL and bracket write transactions: BeginWrite takes the lock and then turns memory
 * mapping off, and EndWrite turns mapping back on only after the commit or rollback has worked.
 * FailureText turns the connection's last error into words.
 */
#include "archive/sqlite_statement.h"

namespace zarvo {

SqliteStatement::SqliteStatement(sqlite3* db, std::string_view sql) {
  sqlite3_stmt* statement = nullptr;
  // On failure statement_ stays null, so Prepared() reports false; finalizing a null statement
  // does nothing in SQLite.
  if (sqlite3_prepare_v3(db, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT,
                         &statement, nullptr) == SQLITE_OK) {
    statement_.reset(statement);
  } else {
    sqlite3_finalize(statement);
  }
}

SqliteStatement& SqliteStatement::Bind(int index, std::int64_t value) {
  sqlite3_bind_int64(statement_.get(), index, value);
  return *this;
}

// With SQLITE_STATIC SQLite keeps the pointer rather than a copy, so the text must outlive every
// Step until the next Reset.
SqliteStatement& SqliteStatement::Bind(int index, std::string_view text) {
  // An empty view may hold no pointer, which SQLite would take for NULL.
  sqlite3_bind_text64(statement_.get(), index, text.data() == nullptr ? "" : text.data(),
                      text.size(), SQLITE_STATIC, SQLITE_UTF8);
  return *this;
}

SqliteStatement& SqliteStatement::BindBlob(int index, std::span<const std::uint8_t> bytes) {
  // No pointer would bind NULL, not an empty blob.
  if (bytes.empty()) {
    sqlite3_bind_zeroblob(statement_.get(), index, 0);
  } else {
    sqlite3_bind_blob64(statement_.get(), index, bytes.data(), bytes.size(), SQLITE_STATIC);
  }
  return *this;
}

SqliteStatement& SqliteStatement::BindNull(int index) {
  sqlite3_bind_null(statement_.get(), index);
  return *this;
}

int SqliteStatement::Step() { return sqlite3_step(statement_.get()); }

void SqliteStatement::Reset() {
  sqlite3_reset(statement_.get());
  // Clearing matters because any parameter a later use leaves unbound then reads as NULL, not as
  // the previous use's value.
  sqlite3_clear_bindings(statement_.get());
}

bool SqliteStatement::IsNull(int column) const {
  return sqlite3_column_type(statement_.get(), column) == SQLITE_NULL;
}

std::int64_t SqliteStatement::Int(int column) const {
  return sqlite3_column_int64(statement_.get(), column);
}

std::string_view SqliteStatement::Text(int column) const {
  // A NULL column yields a null pointer, turned into an empty view. The byte count is read after
  // the text call, as SQLite's conversion rules require.
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_.get(), column));
  return {text == nullptr ? "" : text,
          static_cast<std::size_t>(sqlite3_column_bytes(statement_.get(), column))};
}

std::span<const std::uint8_t> SqliteStatement::Blob(int column) const {
  const auto* bytes =
      static_cast<const std::uint8_t*>(sqlite3_column_blob(statement_.get(), column));
  return {bytes, static_cast<std::size_t>(sqlite3_column_bytes(statement_.get(), column))};
}

bool Exec(sqlite3* db, std::string_view sql) {
  // sqlite3_exec needs a NUL-terminated string, which a string_view need not be.
  return sqlite3_exec(db, std::string(sql).c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

void MapFile(sqlite3* db) { Exec(db, "PRAGMA mmap_size=1073741824"); }

bool BeginWrite(sqlite3* db) {
  // IMMEDIATE takes the write lock at once, so a busy archive fails here instead of partway
  // through a write.
  if (!Exec(db, "BEGIN IMMEDIATE")) return false;
  // Only a hint, as MapFile: SQLite keeps the mapping while a page of it is in use.
  Exec(db, "PRAGMA mmap_size=0");
  return true;
}

bool EndWrite(sqlite3* db, bool commit) {
  // If the commit or rollback fails, mapping stays off, matching a transaction that may still be
  // open.
  if (!Exec(db, commit ? "COMMIT" : "ROLLBACK")) return false;
  MapFile(db);
  return true;
}

std::string FailureText(sqlite3* db) {
  // Masking with 0xFF reduces an extended code to its primary code, so every BUSY or LOCKED
  // variant gives the same message.
  switch (sqlite3_extended_errcode(db) & 0xFF) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return "the archive is busy: another program is writing to it";
    case SQLITE_FULL:
      return "the disk is full";
    default:
      return sqlite3_errmsg(db);
  }
}

}  // namespace zarvo
