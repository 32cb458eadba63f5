#pragma once
#include <optional>
#include <string>
#include <vector>

namespace tenvora::local {

enum class ColumnKind { text, integer, real, boolean, json, timestamp };

struct ColumnDef {
  std::string name;
  ColumnKind kind = ColumnKind::text;
};

struct ForeignKey {
  std::string column;
  std::string parentTable;
  std::string parentColumn;
  bool cascade = false;  // ON DELETE CASCADE; otherwise a referenced parent cannot be deleted
};

// Who may see and write a table's rows.
enum class Scope {
  portfolio,   // rows of the caller's owner (the landlord), limited to granted properties for staff
  users,       // the "users" rows
  access,      // "user_property_access"
  publicRead,  // readable by anyone, written by no client
};

struct TableDef {
  std::string name;
  std::string key;  // primary key column
  bool autoKey = false;  // INTEGER key given by the database
  std::vector<ColumnDef> columns;
  std::vector<ForeignKey> foreignKeys;
  std::vector<std::vector<std::string>> uniques;  // further unique column sets
  Scope scope = Scope::portfolio;

  const ColumnDef* column(const std::string& name) const;
  bool hasColumn(const std::string& name) const { return column(name) != nullptr; }
  std::string createSql() const;
};

// The backend tables the application reads and writes.
const std::vector<TableDef>& backendTables();
const TableDef* findTable(const std::string& name);

// A column that names a row of a table by that table's key.
struct ReferenceColumn {
  std::string table, column, parentTable, parentColumn;
};
// Every reference column: the foreign keys, then the columns that name a row without one (the summaries, which
// the platform's counts write in their own order).
const std::vector<ReferenceColumn>& referenceColumns();

}  // namespace tenvora::local
