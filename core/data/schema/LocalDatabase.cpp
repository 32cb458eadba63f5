/*
 * Opens the SQLite connection first and migrates it second, so a caller gets a handle only once
 * the schema is current; an sqlite::Error from opening and a failed migration both come back as a
 * Failure instead of an exception.
 */
#include "core/data/schema/LocalDatabase.h"

#include "core/data/schema/MigrationRunner.h"
#include "core/data/schema/SchemaMigrations.h"
#include "core/platform/ProductFolder.h"

namespace tenvora {

std::string localDatabasePath() { return productPath(QString::fromUtf8(kLocalDatabaseFileName)).toStdString(); }

Result<std::shared_ptr<sqlite::Database>> openLocalDatabase(const std::string& path) {
  std::shared_ptr<sqlite::Database> db;
  try {
    db = sqlite::Database::open(path, {.wal = true, .synchronousFull = true, .foreignKeys = true});
  } catch (const sqlite::Error& e) {
    return Failure::cache(std::string("Opening the local database failed: ") + e.what());
  }
  auto migrated = applyMigrations(*db, schemaMigrations());
  // The handle is dropped here, but migrations that committed before the failing one stay in the
  // file.
  if (!migrated) return migrated.failure();
  return db;
}

}  // namespace tenvora
