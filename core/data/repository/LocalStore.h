#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/data/sqlite/Sqlite.h"

namespace tenvora {

// One condition of a local read, on a local column.
struct Condition {
  enum class Compare { equal, notEqual, oneOf, contains, unset };
  std::string column;
  Compare compare = Compare::equal;
  std::vector<sqlite::Value> values;  // one value, or the list of oneOf

  static Condition eq(std::string column, sqlite::Value v) { return {std::move(column), Compare::equal, {std::move(v)}}; }
  static Condition ne(std::string column, sqlite::Value v) { return {std::move(column), Compare::notEqual, {std::move(v)}}; }
  static Condition in(std::string column, std::vector<sqlite::Value> vs) { return {std::move(column), Compare::oneOf, std::move(vs)}; }
  static Condition has(std::string column, std::string text) { return {std::move(column), Compare::contains, {std::move(text)}}; }
  // The field holds no value (NULL).
  static Condition unset(std::string column) { return {std::move(column), Compare::unset, {}}; }
};

// A local read: conditions joined by AND, an optional order by one column and an optional row limit. With
// `columns` only those columns (and the row key) are read; the rest of each record stays unset.
struct LocalQuery {
  std::vector<Condition> where;
  std::optional<std::string> orderBy;
  bool descending = false;
  std::optional<std::int64_t> limit;
  std::vector<std::string> columns;
};

using LocalCells = std::vector<std::pair<std::string, sqlite::Value>>;

// Statements on the record tables of tenvora.db, attached as "local" to the write connection. Table and column
// names come from the adapters (our own code), values are always bound.
namespace local_store {

// Updates the row `localId` when it exists, else inserts; returns the row's _local_id.
std::int64_t write(sqlite::Database& db, const std::string& table, const LocalCells& cells,
                   std::optional<std::int64_t> localId);
// Deletes a row; returns whether one was deleted.
bool remove(sqlite::Database& db, const std::string& table, std::int64_t localId);
std::vector<sqlite::Row> select(sqlite::Database& db, const std::string& table, const std::vector<Condition>& where);
std::vector<sqlite::Row> select(sqlite::Database& db, const std::string& table, const LocalQuery& query);
// Whether a row with `column` = `value` exists.
bool exists(sqlite::Database& db, const std::string& table, const std::string& column, const std::string& value);

}  // namespace local_store
}  // namespace tenvora
