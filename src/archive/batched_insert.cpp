#include "archive/batched_insert.h"

#include <string>

namespace zarvo {
namespace {

// The statement's text, made of constant parts: values are only bound.
std::string InsertOfRows(std::string_view insert, int columns, std::size_t rows) {
  std::string row = "(?";
  for (int column = 1; column < columns; ++column) row += ",?";
  row += ')';
  std::string sql(insert);
  for (std::size_t i = 0; i < rows; ++i) {
    if (i != 0) sql += ',';
    sql += row;
  }
  return sql;
}

}  // namespace

BatchedInsert::BatchedInsert(sqlite3* db, std::string_view insert, int columns)
    : columns_(columns),
      many_(db, InsertOfRows(insert, columns, kRowsPerStatement)),
      one_(db, InsertOfRows(insert, columns, 1)) {}

}  // namespace zarvo
