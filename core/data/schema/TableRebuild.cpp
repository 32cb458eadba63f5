/*
 * Changes a table in ways a plain ALTER TABLE may not allow, by creating it anew and copying the
 * rows. The first half only reads: columns, constraints and index statements are collected from
 * SQLite's own schema tables. The second half writes inside one transaction: rename the old table,
 * create the new one, copy, drop the old, recreate the explicit indexes. Everything read must be
 * read before the rename, because renaming also changes the stored index statements.
 */
#include "core/data/schema/TableRebuild.h"

#include <algorithm>
#include <cctype>
#include <set>
#include <vector>

#include "core/data/schema/Migration.h"

namespace tenvora {
namespace {

// A plain substring search on lowercased copies; the parameters are taken by value so they can be
// moved into the lambda.
bool containsWordIgnoreCase(std::string text, std::string word) {
  auto lower = [](std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
  };
  return lower(std::move(text)).find(lower(std::move(word))) != std::string::npos;
}

struct ColumnInfo {
  std::string name;
  std::string type;
  bool notNull = false;
  std::optional<std::string> defaultValue;
  bool primaryKey = false;
};

std::vector<std::string> indexColumns(sqlite::Database& db, const std::string& index) {
  std::vector<std::string> out;
  for (const auto& row : db.query("SELECT name FROM pragma_index_info(?) ORDER BY seqno", {index}))
    out.push_back(row.text("name").value_or(""));
  return out;
}

}  // namespace

void rebuildTable(sqlite::Database& db, const std::string& table, const TableChange& change) {
  const auto tableSql = db.queryOne("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?", {table});
  if (!tableSql) throw sqlite::Error(1, "rebuild: no such table: " + table);
  const bool autoincrement = containsWordIgnoreCase(tableSql->text("sql").value_or(""), "AUTOINCREMENT");

  std::vector<ColumnInfo> columns;
  bool dropped = false;
  for (const auto& row : db.query("SELECT name, type, \"notnull\", dflt_value, pk FROM pragma_table_info(?)", {table})) {
    ColumnInfo c;
    c.name = row.text("name").value_or("");
    if (change.dropColumn && c.name == *change.dropColumn) {
      dropped = true;
      continue;
    }
    c.type = row.text("type").value_or("");
    c.notNull = row.integer("notnull").value_or(0) != 0;
    // SQLite returns the default as SQL text, quotes included, so it can go back after DEFAULT
    // unchanged.
    if (!sqlite::isNull(row["dflt_value"])) c.defaultValue = row.text("dflt_value");
    c.primaryKey = row.integer("pk").value_or(0) != 0;
    columns.push_back(std::move(c));
  }
  if (change.dropColumn && !dropped) throw sqlite::Error(1, "rebuild: no such column: " + table + "." + *change.dropColumn);

  // UNIQUE constraints live in automatic indexes; explicit indexes keep their own statements.
  std::set<std::string> uniqueColumns;
  std::vector<std::vector<std::string>> uniqueGroups;
  std::vector<std::string> explicitIndexes;
  for (const auto& index : db.query("SELECT name, \"unique\", origin FROM pragma_index_list(?)", {table})) {
    const std::string name = index.text("name").value_or("");
    const std::string origin = index.text("origin").value_or("");
    auto cols = indexColumns(db, name);
    const bool touchesDropped =
        change.dropColumn && std::find(cols.begin(), cols.end(), *change.dropColumn) != cols.end();
    // An index or constraint that includes the dropped column goes as a whole: dropping b from
    // UNIQUE(a, b) leaves no constraint on a.
    if (touchesDropped) continue;
    // Origin u is a UNIQUE constraint and c a CREATE INDEX statement. Primary key indexes match
    // neither branch, since PRIMARY KEY in the new definition creates them again.
    if (origin == "u" && index.integer("unique").value_or(0)) {
      if (cols.size() == 1) uniqueColumns.insert(cols.front());
      else uniqueGroups.push_back(cols);
    } else if (origin == "c") {
      auto sql = db.queryOne("SELECT sql FROM sqlite_master WHERE type = 'index' AND name = ?", {name});
      if (sql && sql->text("sql")) explicitIndexes.push_back(*sql->text("sql"));
    }
  }
  // A set, so a column that is already unique does not get the word twice.
  if (change.uniqueColumn) uniqueColumns.insert(*change.uniqueColumn);

  std::string definitions;
  std::string names;
  for (const auto& c : columns) {
    if (!definitions.empty()) {
      definitions += ", ";
      names += ", ";
    }
    definitions += quotedName(c.name);
    if (!c.type.empty()) definitions += " " + c.type;
    if (c.notNull) definitions += " NOT NULL";
    if (c.defaultValue) definitions += " DEFAULT " + *c.defaultValue;
    if (c.primaryKey) definitions += autoincrement ? " PRIMARY KEY AUTOINCREMENT" : " PRIMARY KEY";
    if (uniqueColumns.count(c.name)) definitions += " UNIQUE";
    names += quotedName(c.name);
  }
  for (const auto& group : uniqueGroups) {
    definitions += ", UNIQUE(";
    for (size_t i = 0; i < group.size(); ++i) definitions += (i ? ", " : "") + quotedName(group[i]);
    definitions += ")";
  }

  const std::string temp = "temp_" + table;
  // If a statement below throws, the destructor of tx rolls back and the original table is in
  // place again.
  auto tx = db.transaction();
  // With legacy_alter_table on and foreign keys off, references in other tables keep the original
  // name, which the new table takes over next.
  db.exec("ALTER TABLE " + quotedName(table) + " RENAME TO " + quotedName(temp));
  db.exec("CREATE TABLE " + quotedName(table) + " (" + definitions + ")");
  // The same name list on both sides pairs the columns by name, not by position.
  db.exec("INSERT INTO " + quotedName(table) + " (" + names + ") SELECT " + names + " FROM " + quotedName(temp));
  db.exec("DROP TABLE " + quotedName(temp));
  // Only now are the index names free, because the old indexes followed the renamed table and went
  // with it.
  for (const auto& sql : explicitIndexes) db.exec(sql);
  tx.commit();
}

}  // namespace tenvora
