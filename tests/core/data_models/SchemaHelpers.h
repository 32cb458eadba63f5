/*
 * Reads a live SQLite database's catalogue into plain vectors that a test can compare with
 * literals. The helpers change nothing, and those that list tables and versions sort their
 * results, so expectations don't depend on creation order.
 */
#pragma once
#include <set>
#include <string>
#include <vector>

#include "core/data/sqlite/Sqlite.h"

namespace tenvora::test {

// "name TYPE" for each column in table order, with " UNIQUE" for a single-column unique constraint.
inline std::vector<std::string> describeColumns(sqlite::Database& db, const std::string& table) {
  std::set<std::string> unique;
  for (const auto& index : db.query("SELECT name, \"unique\" FROM pragma_index_list(?)", {table})) {
    if (!index.integer("unique").value_or(0)) continue;
    auto cols = db.query("SELECT name FROM pragma_index_info(?)", {*index.text("name")});
    // An index over several columns makes none of them unique alone: UNIQUE(a, b) marks neither a
    // nor b.
    if (cols.size() == 1) unique.insert(*cols[0].text("name"));
  }
  std::vector<std::string> out;
  for (const auto& row : db.query("SELECT name, type, pk FROM pragma_table_info(?)", {table})) {
    std::string d = *row.text("name") + " " + *row.text("type");
    // The key is tested first because a non-integer primary key also has a unique index and would
    // otherwise qualify for both labels.
    if (row.integer("pk").value_or(0)) d += " PRIMARY KEY";
    else if (unique.count(*row.text("name"))) d += " UNIQUE";
    out.push_back(d);
  }
  return out;
}

inline std::vector<std::string> userTables(sqlite::Database& db) {
  std::vector<std::string> out;
  for (const auto& row : db.query("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' "
                                  "ORDER BY name"))
    out.push_back(*row.text("name"));
  return out;
}

inline std::vector<std::int64_t> recordedVersions(sqlite::Database& db) {
  std::vector<std::int64_t> out;
  for (const auto& row : db.query("SELECT version FROM MigrationVersions ORDER BY version"))
    out.push_back(*row.integer("version"));
  return out;
}

}  // namespace tenvora::test
