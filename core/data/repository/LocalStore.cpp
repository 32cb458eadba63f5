#include "core/data/repository/LocalStore.h"

#include <nlohmann/json.hpp>
#include <stdexcept>

namespace tenvora::local_store {
namespace {
std::string quoted(const std::string& name) { return "\"" + name + "\""; }
std::string tableRef(const std::string& table) { return "local." + quoted(table); }

// Above this many values an "in" list travels as one JSON array parameter.
constexpr size_t kMaxBoundInList = 500;

std::string jsonArrayOf(const std::vector<sqlite::Value>& values) {
  nlohmann::json array = nlohmann::json::array();
  for (const auto& v : values) {
    if (auto s = std::get_if<std::string>(&v)) array.push_back(*s);
    else if (auto i = std::get_if<std::int64_t>(&v)) array.push_back(*i);
    else if (auto d = std::get_if<double>(&v)) array.push_back(*d);
    else if (sqlite::isNull(v)) array.push_back(nullptr);
    else throw std::invalid_argument("a blob cannot be matched in an in-list");
  }
  return array.dump();
}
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
  return select(db, table, LocalQuery{where, std::nullopt, false, std::nullopt, {}});
}

std::vector<sqlite::Row> select(sqlite::Database& db, const std::string& table, const LocalQuery& query) {
  std::string sql = "SELECT ";
  if (query.columns.empty()) {
    sql += "*";
  } else {
    sql += "_local_id";
    for (const auto& c : query.columns) sql += ", " + quoted(c);
  }
  sql += " FROM " + tableRef(table);
  std::vector<sqlite::Value> params;
  for (size_t i = 0; i < query.where.size(); ++i) {
    const auto& c = query.where[i];
    sql += i ? " AND " : " WHERE ";
    switch (c.compare) {
      case Condition::Compare::equal: sql += quoted(c.column) + " = ?"; break;
      case Condition::Compare::notEqual: sql += quoted(c.column) + " IS NOT ?"; break;
      case Condition::Compare::contains: sql += "instr(" + quoted(c.column) + ", ?) > 0"; break;
      case Condition::Compare::unset: sql += quoted(c.column) + " IS NULL"; continue;
      case Condition::Compare::oneOf: {
        if (c.values.empty()) {
          sql += "0";
          continue;
        }
        if (c.values.size() > kMaxBoundInList) {
          // One bound JSON array instead of a parameter per value: no bound-parameter limit, and the one
          // statement keeps its order and limit.
          sql += quoted(c.column) + " IN (SELECT value FROM json_each(?))";
          params.emplace_back(jsonArrayOf(c.values));
          continue;
        }
        sql += quoted(c.column) + " IN (";
        for (size_t k = 0; k < c.values.size(); ++k) sql += k ? ", ?" : "?";
        sql += ")";
        params.insert(params.end(), c.values.begin(), c.values.end());
        continue;
      }
    }
    params.push_back(c.values.empty() ? sqlite::Value(sqlite::Null{}) : c.values.front());
  }
  if (query.orderBy) sql += " ORDER BY " + quoted(*query.orderBy) + (query.descending ? " DESC" : " ASC") + ", _local_id";
  else sql += " ORDER BY _local_id";
  if (query.limit) {
    sql += " LIMIT ?";
    params.emplace_back(*query.limit);
  }
  return db.query(sql, params);
}

bool exists(sqlite::Database& db, const std::string& table, const std::string& column, const std::string& value) {
  return db.queryOne("SELECT 1 FROM " + tableRef(table) + " WHERE " + quoted(column) + " = ? LIMIT 1", {value})
      .has_value();
}

}  // namespace tenvora::local_store
