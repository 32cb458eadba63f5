#include "core/data/repository/LocalStore.h"

namespace tenvora::local_store {
namespace {
std::string quoted(const std::string& name) { return "\"" + name + "\""; }
std::string tableRef(const std::string& table) { return "local." + quoted(table); }
}  // namespace

std::int64_t write(sqlite::Database& db, const std::string& table, const LocalCells& cells,
                   std::optional<std::int64_t> localId) {
  std::vector<sqlite::Value> params;
  params.reserve(cells.size() + 1);
  for (const auto& [_, v] : cells) params.push_back(v);
  if (localId) {
    std::string sql = "UPDATE " + tableRef(table) + " SET ";
    for (size_t i = 0; i < cells.size(); ++i) sql += (i ? ", " : "") + quoted(cells[i].first) + " = ?";
    sql += " WHERE _local_id = ?";
    auto updateParams = params;
    updateParams.emplace_back(*localId);
    if (db.execute(sql, updateParams) > 0) return *localId;
  }
  std::string columns, marks;
  for (size_t i = 0; i < cells.size(); ++i) {
    columns += (i ? ", " : "") + quoted(cells[i].first);
    marks += i ? ", ?" : "?";
  }
  db.execute("INSERT INTO " + tableRef(table) + " (" + columns + ") VALUES (" + marks + ")", params);
  return db.lastInsertRowId();
}

bool remove(sqlite::Database& db, const std::string& table, std::int64_t localId) {
  return db.execute("DELETE FROM " + tableRef(table) + " WHERE _local_id = ?", {localId}) > 0;
}

std::vector<sqlite::Row> select(sqlite::Database& db, const std::string& table, const std::vector<Condition>& where) {
  std::string sql = "SELECT * FROM " + tableRef(table);
  std::vector<sqlite::Value> params;
  for (size_t i = 0; i < where.size(); ++i) {
    const auto& c = where[i];
    sql += i ? " AND " : " WHERE ";
    switch (c.compare) {
      case Condition::Compare::equal: sql += quoted(c.column) + " = ?"; break;
      case Condition::Compare::notEqual: sql += quoted(c.column) + " IS NOT ?"; break;
      case Condition::Compare::contains: sql += "instr(" + quoted(c.column) + ", ?) > 0"; break;
      case Condition::Compare::oneOf: {
        if (c.values.empty()) {
          sql += "0";
          continue;
        }
        sql += quoted(c.column) + " IN (";
        for (size_t k = 0; k < c.values.size(); ++k) sql += k ? ", ?" : "?";
        sql += ")";
        break;
      }
    }
    if (c.compare == Condition::Compare::oneOf) params.insert(params.end(), c.values.begin(), c.values.end());
    else params.push_back(c.values.empty() ? sqlite::Value(sqlite::Null{}) : c.values.front());
  }
  sql += " ORDER BY _local_id";
  return db.query(sql, params);
}

bool exists(sqlite::Database& db, const std::string& table, const std::string& column, const std::string& value) {
  return db.queryOne("SELECT 1 FROM " + tableRef(table) + " WHERE " + quoted(column) + " = ? LIMIT 1", {value})
      .has_value();
}

}  // namespace tenvora::local_store
