#pragma once
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "core/data/models/ColumnType.h"

namespace tenvora {

// Creates the table, if missing, with the single column `_local_id` INTEGER PRIMARY KEY AUTOINCREMENT.
struct CreateTable {
  std::string table;
};
struct DropTable {
  std::string table;
};
// Adds a nullable column without default; a unique column is then made UNIQUE by a table rebuild.
struct AddColumn {
  std::string column;
  ColumnType type;
  std::string table;
  bool unique = false;
};
// Removes the column by a table rebuild.
struct DropColumn {
  std::string column;
  std::string table;
};
struct CreateIndex {
  std::vector<std::string> columns;
  std::string table;
  bool unique = false;
};
struct DropIndex {
  std::string name;
};

using MigrationCommand = std::variant<CreateTable, DropTable, AddColumn, DropColumn, CreateIndex, DropIndex>;

// One step of the schema history. `version` is yyyyMMddHHmmss. The down commands are kept for the record; the
// runner never applies them.
struct Migration {
  std::int64_t version = 0;
  std::vector<MigrationCommand> up;
  std::vector<MigrationCommand> down;
};

// A table, column or index name in backticks.
std::string quotedName(const std::string& name);

// "index_" + table + "_on_" + the columns joined by "_".
std::string indexName(const std::string& table, const std::vector<std::string>& columns);

// The undo of `up`: a drop for each table created, a create for each table dropped, a drop-column for each column
// added, a drop-index for each index created, in reverse order. Dropped columns are not restored.
std::vector<MigrationCommand> downCommandsOf(const std::vector<MigrationCommand>& up);

}  // namespace tenvora
