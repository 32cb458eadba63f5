#pragma once
#include <cstdint>
#include <vector>

#include "core/data/schema/Migration.h"
#include "core/data/sqlite/Sqlite.h"
#include "core/foundation/Result.h"

namespace tenvora {

// The greatest version recorded in MigrationVersions, or -1 when none is (the table is created if missing).
std::int64_t currentSchemaVersion(sqlite::Database& db);

// Applies, in ascending order, the migrations newer than the current version. Each migration's commands and its
// version row run in one transaction, so a migration that fails leaves the database as it was before it; the
// run stops there with a cache failure naming the version. Gives the versions applied.
Result<std::vector<std::int64_t>> applyMigrations(sqlite::Database& db, const std::vector<Migration>& migrations);

// The SQL of one command that runs as a single statement (not a rebuild).
std::string commandSql(const MigrationCommand& command);

}  // namespace tenvora
