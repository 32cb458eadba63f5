/*
 * Brings a database from its recorded version to the newest one. applyMigrations reads the
 * version, collects the newer migrations in ascending order and then takes one of two routes. A
 * database without tables gets the folded final schema in a single transaction; if that is not
 * possible, or tables already exist, applyOne runs each migration in its own transaction. On both
 * routes the MigrationVersions rows commit together with the schema they describe, so the recorded
 * version matches what is in the file.
 */
#include "core/data/schema/MigrationRunner.h"

#include <algorithm>
#include <string>

#include "core/data/schema/SchemaFold.h"
#include "core/data/schema/TableRebuild.h"

namespace tenvora {
namespace {

// Must agree with run(): a command that calls rebuildTable there has to be reported here, or
// applyOne would start its transaction with foreign keys still enforced.
bool needsRebuild(const MigrationCommand& command) {
  if (std::holds_alternative<DropColumn>(command)) return true;
  if (auto add = std::get_if<AddColumn>(&command)) return add->unique;
  return false;
}

void run(sqlite::Database& db, const MigrationCommand& command) {
  if (auto drop = std::get_if<DropColumn>(&command)) {
    rebuildTable(db, drop->table, {.dropColumn = drop->column});
    return;
  }
  db.exec(commandSql(command));
  // SQLite's ALTER TABLE cannot add a UNIQUE column, so the column is added plain and the rebuild
  // then gives it the constraint.
  if (auto add = std::get_if<AddColumn>(&command); add && add->unique)
    rebuildTable(db, add->table, {.uniqueColumn = add->column});
}

void applyOne(sqlite::Database& db, const Migration& migration) {
  // Foreign-key enforcement can only change outside a transaction; a rebuild needs it off.
  const bool rebuilds = std::any_of(migration.up.begin(), migration.up.end(), needsRebuild);
  if (rebuilds) {
    db.exec("PRAGMA foreign_keys = OFF");
    // With the legacy behaviour on and foreign keys off, renaming a table leaves the REFERENCES
    // clauses of other tables as written, rather than redirecting them to the new name.
    db.exec("PRAGMA legacy_alter_table = ON");
  }
  auto restore = [&] {
    if (!rebuilds) return;
    db.exec("PRAGMA legacy_alter_table = OFF");
    db.exec("PRAGMA foreign_keys = ON");
  };
  try {
    // The transaction lives inside the try block, so it has ended before either call to restore().
    // That order matters because SQLite ignores a foreign_keys change while a transaction is open.
    auto tx = db.transaction();
    for (const auto& command : migration.up) run(db, command);
    db.execute("INSERT INTO MigrationVersions(version) VALUES(?)", {migration.version});
    tx.commit();
  } catch (...) {
    // A second error while restoring is swallowed so that the migration's own error is the one
    // rethrown to applyMigrations.
    try {
      restore();
    } catch (...) {
    }
    throw;
  }
  restore();
}

// Only the version table (and SQLite's own) exists.
bool holdsNoTables(sqlite::Database& db) {
  return !db.queryOne("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name <> 'MigrationVersions' AND "
                      "name NOT LIKE 'sqlite_%'");
}

// A new database gets the history's final schema and every version row in one transaction: replaying
// each ALTER and table rebuild makes SQLite parse its whole schema again, which cost most of a cold start.
bool createFolded(sqlite::Database& db, const std::vector<const Migration*>& pending) {
  // No SQL has run yet when folding fails, so the step-by-step run starts from the same empty
  // database.
  const auto statements = foldedSchemaSql(pending);
  if (!statements) return false;
  try {
    auto tx = db.transaction();
    for (const auto& sql : *statements) db.exec(sql);
    // Each version gets its row, not just the newest, so the table reads as if the migrations had
    // run one by one.
    for (const Migration* m : pending) db.execute("INSERT INTO MigrationVersions(version) VALUES(?)", {m->version});
    tx.commit();
  } catch (const sqlite::Error&) {
    return false;  // rolled back: the step-by-step run names the migration that fails
  }
  return true;
}

}  // namespace

// The text for AddColumn leaves out UNIQUE, which run() adds by a rebuild. run() also sends
// DropColumn to a rebuild, so that branch is not used there; the visitor still needs a result for
// it. foldedSchemaSql uses the CreateIndex text as well.
std::string commandSql(const MigrationCommand& command) {
  return std::visit(
      [](const auto& c) -> std::string {
        using C = std::decay_t<decltype(c)>;
        if constexpr (std::is_same_v<C, CreateTable>) {
          return "CREATE TABLE IF NOT EXISTS " + quotedName(c.table) + " (`_local_id` INTEGER PRIMARY KEY AUTOINCREMENT)";
        } else if constexpr (std::is_same_v<C, DropTable>) {
          return "DROP TABLE IF EXISTS " + quotedName(c.table);
        } else if constexpr (std::is_same_v<C, AddColumn>) {
          return "ALTER TABLE " + quotedName(c.table) + " ADD COLUMN " + quotedName(c.column) + " " +
                 std::string(sqlTypeName(c.type)) + " NULL";
        } else if constexpr (std::is_same_v<C, DropColumn>) {
          return "ALTER TABLE " + quotedName(c.table) + " DROP COLUMN " + quotedName(c.column);
        } else if constexpr (std::is_same_v<C, CreateIndex>) {
          std::string columns;
          for (const auto& col : c.columns) columns += (columns.empty() ? "" : ", ") + quotedName(col);
          return std::string("CREATE ") + (c.unique ? "UNIQUE " : "") + "INDEX IF NOT EXISTS " +
                 quotedName(indexName(c.table, c.columns)) + " ON " + quotedName(c.table) + " (" + columns + ")";
        } else {
          return "DROP INDEX IF EXISTS " + quotedName(c.name);
        }
      },
      command);
}

// Creates the version table on first use, so it needs a writable connection. MAX over an empty
// table gives NULL, which becomes -1, below any real version.
std::int64_t currentSchemaVersion(sqlite::Database& db) {
  db.exec("CREATE TABLE IF NOT EXISTS MigrationVersions(version INTEGER PRIMARY KEY)");
  auto row = db.queryOne("SELECT MAX(version) AS version FROM MigrationVersions");
  return row ? row->integer("version").value_or(-1) : -1;
}

Result<std::vector<std::int64_t>> applyMigrations(sqlite::Database& db, const std::vector<Migration>& migrations) {
  std::int64_t current = -1;
  try {
    current = currentSchemaVersion(db);
  } catch (const sqlite::Error& e) {
    return Failure::cache(std::string("Reading the schema version failed: ") + e.what());
  }
  std::vector<const Migration*> pending;
  // Compared with the greatest recorded version only: with 5 recorded, versions 3, 7 and 9 leave 7
  // and 9 pending, and 3 is passed over even if it has no row. The pointers refer into
  // `migrations`, which must outlive their use here.
  for (const auto& m : migrations)
    if (m.version > current) pending.push_back(&m);
  std::sort(pending.begin(), pending.end(), [](auto a, auto b) { return a->version < b->version; });

  std::vector<std::int64_t> applied;
  // Stays null until the step-by-step run begins, so an earlier error is reported without a
  // version number.
  const Migration* running = nullptr;
  try {
    // Foreign-key enforcement is a per-connection setting, so it is switched on even when nothing
    // is pending.
    db.exec("PRAGMA foreign_keys = ON");
    // Folding applies only when no version is recorded and no other table exists, because its
    // statements assume an empty database.
    if (current < 0 && !pending.empty() && holdsNoTables(db) && createFolded(db, pending)) {
      for (const Migration* m : pending) applied.push_back(m->version);
      return applied;
    }
    for (const Migration* m : pending) {
      running = m;
      applyOne(db, *m);
      applied.push_back(m->version);
    }
  } catch (const sqlite::Error& e) {
    const std::string which = running ? "Migration " + std::to_string(running->version) : "Migration";
    return Failure::cache(which + " failed: " + e.what());
  }
  return applied;
}

}  // namespace tenvora
