/*
 * Inspects the database files over read-only connections and sorts what it finds into a
 * StoreFileProblem. checkFile does the work both stores share: file attributes first, then
 * SQLite's own check, then a callback for the contents. For the local database the callback
 * replays the migration history in memory up to the recorded version and compares the result with
 * the tables and columns present. The queue gets no schema comparison, but when it has a problem
 * its rows are counted. SQLite errors do not leave these functions as exceptions: they become a
 * problem, a passing check or an empty optional.
 */
#include "core/data/schema/LocalStoreCheck.h"

#include <QFileInfo>

#include <algorithm>
#include <map>
#include <set>
#include <sqlite3.h>

#include "core/data/schema/SchemaMigrations.h"
#include "core/data/sqlite/Sqlite.h"

namespace tenvora {
namespace {

// Replays the history in memory and keeps only table and column names; types, UNIQUE and indexes
// are not compared. The loop stops at the first newer migration, so schemaMigrations() has to be
// in ascending order. A version of -1 gives an empty map.
std::map<std::string, std::set<std::string>> expectedTablesAt(std::int64_t version) {
  std::map<std::string, std::set<std::string>> tables;
  for (const auto& m : schemaMigrations()) {
    if (m.version > version) break;
    for (const auto& command : m.up) {
      // insert adds to a set that may already exist, so creating a table twice keeps its columns,
      // as CREATE TABLE IF NOT EXISTS does.
      if (auto c = std::get_if<CreateTable>(&command)) tables[c->table].insert("_local_id");
      else if (auto d = std::get_if<DropTable>(&command)) tables.erase(d->table);
      else if (auto a = std::get_if<AddColumn>(&command)) tables[a->table].insert(a->column);
      else if (auto dc = std::get_if<DropColumn>(&command)) tables[dc->table].erase(dc->column);
    }
  }
  return tables;
}

// The class of an SQLite failure met while reading; none for failures that tell nothing about the file.
std::optional<StoreFileProblem> problemOf(const sqlite::Error& e) {
  // Extended SQLite codes carry the primary code in their low byte: SQLITE_IOERR_READ is 266, and
  // 266 & 0xff is 10, SQLITE_IOERR. The mask leaves a plain primary code unchanged.
  switch (e.code() & 0xff) {
    case SQLITE_NOTADB: return StoreFileProblem::notADatabase;
    case SQLITE_CORRUPT:
    case SQLITE_IOERR:
    case SQLITE_FORMAT: return StoreFileProblem::damaged;
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_AUTH: return StoreFileProblem::cannotOpen;
    default: return std::nullopt;  // busy, locked, read-only set-up of a WAL file: not the file's fault
  }
}

// The checks every database file shares; `more` runs on the open, intact file.
template <class More>
StoreFileCheck checkFile(const std::string& path, More&& more) {
  const QFileInfo info(QString::fromStdString(path));
  // exists() follows links, so a link whose target is gone would look like a missing file. Testing
  // isSymLink() too keeps it out of the fresh-store case; it then fails isReadable() and is
  // reported as cannotOpen.
  if (!info.exists() && !info.isSymLink()) return {};
  if (info.isDir()) return {StoreFileProblem::isDirectory, "", std::nullopt};
  if (!info.isReadable()) return {StoreFileProblem::cannotOpen, "permission denied", std::nullopt};
  if (info.size() == 0) return {};
  try {
    auto db = sqlite::Database::open(path, {.readOnly = true});
    // quick_check(1) stops at the first fault and gives the single row "ok" for an intact file.
    // Unlike integrity_check it does not compare index contents with their tables, which makes it
    // quicker.
    const auto rows = db->query("PRAGMA quick_check(1)");
    const std::string verdict = rows.empty() ? std::string("no answer") : rows.front().text("quick_check").value_or("");
    if (verdict != "ok") return {StoreFileProblem::damaged, verdict, std::nullopt};
    StoreFileCheck check = more(*db);
    // Tested last, so that a problem in the contents is reported in preference to a missing write
    // permission.
    if (!check && !info.isWritable()) return {StoreFileProblem::cannotOpen, "the file is read-only", std::nullopt};
    return check;
  } catch (const sqlite::Error& e) {
    if (auto problem = problemOf(e)) return {*problem, e.what(), std::nullopt};
    return {};
  }
}

}  // namespace

const char* problemName(StoreFileProblem problem) {
  switch (problem) {
    case StoreFileProblem::none: return "none";
    case StoreFileProblem::cannotOpen: return "cannotOpen";
    case StoreFileProblem::isDirectory: return "isDirectory";
    case StoreFileProblem::notADatabase: return "notADatabase";
    case StoreFileProblem::damaged: return "damaged";
    case StoreFileProblem::missingSchema: return "missingSchema";
    case StoreFileProblem::newerSchema: return "newerSchema";
  }
  return "unknown";
}

StoreFileCheck checkLocalDatabaseFile(const std::string& path) {
  return checkFile(path, [](sqlite::Database& db) -> StoreFileCheck {
    std::set<std::string> tables;
    for (const auto& r : db.query("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'"))
      tables.insert(r.text("name").value_or(""));
    if (tables.empty()) return {};  // a fresh file: the migrations build it
    if (!tables.count("MigrationVersions"))
      return {StoreFileProblem::missingSchema, "MigrationVersions", std::nullopt};
    const auto row = db.queryOne("SELECT MAX(version) AS version FROM MigrationVersions");
    // MAX over an empty table still gives one row, holding NULL, so a version table without rows
    // yields -1 and no tables are expected below.
    const std::int64_t version = row ? row->integer("version").value_or(-1) : -1;
    // Must come before the comparison: this build's history does not describe a schema newer than
    // its own.
    if (version > kNewestSchemaVersion) return {StoreFileProblem::newerSchema, std::to_string(version), std::nullopt};
    // The first gap in table-name order ends the check. Tables and columns beyond the expected
    // ones are ignored.
    for (const auto& [table, columns] : expectedTablesAt(version)) {
      if (!tables.count(table)) return {StoreFileProblem::missingSchema, table, std::nullopt};
      const auto present = db.columnsOf(table);
      for (const auto& column : columns)
        if (std::find(present.begin(), present.end(), column) == present.end())
          return {StoreFileProblem::missingSchema, table + "." + column, std::nullopt};
    }
    return {};
  });
}

StoreFileCheck checkQueueFile(const std::string& path) {
  StoreFileCheck check = checkFile(path, [](sqlite::Database&) -> StoreFileCheck { return {}; });
  // Counted only when there is a problem, over a second connection. A damaged file may still
  // answer the count; when it does not, unsentWrites stays empty.
  if (check) check.unsentWrites = countQueuedWrites(path);
  return check;
}

std::optional<std::int64_t> recordedSchemaVersion(const std::string& path) {
  const QFileInfo info(QString::fromStdString(path));
  if (!info.isFile() || info.size() == 0) return std::nullopt;
  try {
    auto db = sqlite::Database::open(path, {.readOnly = true});
    if (!db->tableExists("MigrationVersions")) return std::nullopt;
    // An aggregate without GROUP BY gives exactly one row, so the result can be dereferenced; its
    // value is NULL when no version is recorded.
    return db->queryOne("SELECT MAX(version) AS v FROM MigrationVersions")->integer("v");
  } catch (const sqlite::Error&) {
    return std::nullopt;
  }
}

std::optional<std::int64_t> countQueuedWrites(const std::string& path) {
  const QFileInfo info(QString::fromStdString(path));
  if (!info.isFile() || info.size() == 0) return std::nullopt;
  try {
    auto db = sqlite::Database::open(path, {.readOnly = true});
    // A readable file without the table counts as 0 writes, unlike a missing, empty or unreadable
    // file, which gives no count.
    if (!db->tableExists("HttpJobs")) return 0;
    return db->queryOne("SELECT COUNT(*) AS n FROM HttpJobs")->integer("n");
  } catch (const sqlite::Error&) {
    return std::nullopt;
  }
}

}  // namespace tenvora
