#pragma once
#include <memory>
#include <string>

#include "core/data/sqlite/Sqlite.h"
#include "core/foundation/Result.h"

namespace tenvora {

inline constexpr const char* kLocalDatabaseFileName = "tenvora.db";

// "tenvora.db" in the product folder (TENVORA_HOME overrides the folder).
std::string localDatabasePath();

// Opens the local database (WAL, synchronous FULL, foreign keys on) and brings its schema to the newest version.
// A database that cannot be opened or migrated is a cache failure.
Result<std::shared_ptr<sqlite::Database>> openLocalDatabase(const std::string& path = localDatabasePath());

}  // namespace tenvora
