/*
 * Works out the final schema of a migration run in memory and writes it as CREATE statements,
 * without touching a database. Schema.apply changes the table and index maps command by command,
 * following what the runner's SQL would do, and refuses a command that would fail. foldedSchemaSql
 * then prints the tables before the indexes that need them. A change to how MigrationRunner.cpp
 * carries out a command has to be matched here, or new and upgraded databases would differ.
 */
#include "core/data/schema/SchemaFold.h"

#include <algorithm>
#include <map>

#include "core/data/schema/MigrationRunner.h"

namespace tenvora {
namespace {

struct Column {
  std::string name;
  ColumnType type;
  bool unique = false;
};

// The key `_local_id` is left out of the column lists, because each table has it; the checks below
// therefore test for it by name. Columns keep the order in which they were added.
struct Schema {
  std::map<std::string, std::vector<Column>> tables;
  std::map<std::string, CreateIndex> indexes;  // by name

  std::vector<Column>::iterator find(std::vector<Column>& columns, const std::string& name) {
    return std::find_if(columns.begin(), columns.end(), [&](const Column& c) { return c.name == name; });
  }

  // False where the statement would fail on a database in this state.
  bool apply(const MigrationCommand& command) {
    if (auto c = std::get_if<CreateTable>(&command)) {
      // try_emplace leaves an existing table and its columns alone, matching IF NOT EXISTS.
      tables.try_emplace(c->table);
      return true;
    }
    if (auto d = std::get_if<DropTable>(&command)) {
      tables.erase(d->table);
      // SQLite removes a table's indexes along with it, so they must not survive in the map
      // either.
      std::erase_if(indexes, [&](const auto& i) { return i.second.table == d->table; });
      return true;
    }
    if (auto a = std::get_if<AddColumn>(&command)) {
      auto t = tables.find(a->table);
      if (t == tables.end() || a->column == "_local_id" || find(t->second, a->column) != t->second.end()) return false;
      t->second.push_back({a->column, a->type, a->unique});
      return true;
    }
    if (auto d = std::get_if<DropColumn>(&command)) {
      auto t = tables.find(d->table);
      if (t == tables.end()) return false;
      auto c = find(t->second, d->column);
      if (c == t->second.end()) return false;
      t->second.erase(c);
      // The rebuild leaves out every index that names the dropped column.
      std::erase_if(indexes, [&](const auto& i) {
        const auto& cols = i.second.columns;
        return i.second.table == d->table && std::find(cols.begin(), cols.end(), d->column) != cols.end();
      });
      return true;
    }
    if (auto i = std::get_if<CreateIndex>(&command)) {
      auto t = tables.find(i->table);
      if (t == tables.end() || i->columns.empty()) return false;
      for (const auto& col : i->columns)
        if (col != "_local_id" && find(t->second, col) == t->second.end()) return false;
      // The first index of a name wins, as with IF NOT EXISTS. The name does not include
      // uniqueness, so a later unique index over the same columns changes nothing.
      indexes.try_emplace(indexName(i->table, i->columns), *i);
      return true;
    }
    // The other five alternatives have returned by now, so the variant holds a DropIndex. An
    // unknown name is no failure, matching IF EXISTS.
    indexes.erase(std::get<DropIndex>(command).name);
    return true;
  }
};

}  // namespace

// For example, creating T, adding a, adding a unique b and dropping a folds into one CREATE TABLE
// with `_local_id` and `b` UNIQUE; column a never reaches the SQL.
std::optional<std::vector<std::string>> foldedSchemaSql(const std::vector<const Migration*>& migrations) {
  Schema schema;
  for (const Migration* m : migrations)
    for (const auto& command : m->up)
      if (!schema.apply(command)) return std::nullopt;

  std::vector<std::string> out;
  for (const auto& [table, columns] : schema.tables) {
    std::string sql = "CREATE TABLE " + quotedName(table) + " (`_local_id` INTEGER PRIMARY KEY AUTOINCREMENT";
    for (const auto& c : columns) {
      sql += ", " + quotedName(c.name) + " " + std::string(sqlTypeName(c.type));
      if (c.unique) sql += " UNIQUE";
    }
    out.push_back(sql + ")");
  }
  for (const auto& [name, index] : schema.indexes) out.push_back(commandSql(index));
  return out;
}

}  // namespace tenvora
