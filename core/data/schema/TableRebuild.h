#pragma once
#include <optional>
#include <string>

#include "core/data/sqlite/Sqlite.h"

namespace tenvora {

// Rebuilds `table` under its own name, leaving out `dropColumn` or making `uniqueColumn` UNIQUE, keeping every
// other column's type, NOT NULL, DEFAULT, key (with AUTOINCREMENT), UNIQUE constraint and index, and every row.
// Runs in one transaction (a savepoint inside an outer one). The caller turns foreign keys off and
// legacy_alter_table on around it: pragmas have no effect inside a transaction. Throws sqlite::Error.
struct TableChange {
  std::optional<std::string> dropColumn{};
  std::optional<std::string> uniqueColumn{};
};
void rebuildTable(sqlite::Database& db, const std::string& table, const TableChange& change);

}  // namespace tenvora
