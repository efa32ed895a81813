#pragma once

#include <sqlite3.h>

#include <cstddef>
#include <string_view>

#include "archive/sqlite_statement.h"

namespace zarvo {

// Inserts rows many to a statement: SQLite's cost of a statement (its
// cursors, its seek from each B-tree's root) is paid once for many rows.
class BatchedInsert {
 public:
  // `insert` is "INSERT INTO table(columns...) VALUES" and `columns` the
  // number of its columns; each row binds them in that order.
  BatchedInsert(sqlite3* db, std::string_view insert, int columns);

  bool Prepared() const { return many_.Prepared() && one_.Prepared(); }

  // Inserts `rows` rows in their order; bind_row(statement, first, row)
  // binds row number `row` to the parameters from `first` on. False on a
  // failure, with the reason in sqlite3_errmsg.
  template <typename BindRow>
  bool Insert(std::size_t rows, BindRow bind_row);

  // Rows to a statement: more gains little.
  static constexpr std::size_t kRowsPerStatement = 128;

 private:
  int columns_;
  SqliteStatement many_;  // kRowsPerStatement rows
  SqliteStatement one_;
};

template <typename BindRow>
bool BatchedInsert::Insert(std::size_t rows, BindRow bind_row) {
  std::size_t row = 0;
  for (; rows - row >= kRowsPerStatement; row += kRowsPerStatement) {
    const StatementUse use(many_);
    for (std::size_t i = 0; i < kRowsPerStatement; ++i) {
      bind_row(many_, static_cast<int>(i) * columns_ + 1, row + i);
    }
    if (many_.Step() != SQLITE_DONE) return false;
  }
  for (; row < rows; ++row) {
    const StatementUse use(one_);
    bind_row(one_, 1, row);
    if (one_.Step() != SQLITE_DONE) return false;
  }
  return true;
}

}  // namespace zarvo
