/*
 * Tracks the storage files of deleted records through two states: noted with due = 0, then due = 1
 * once the record's delete went through. A due row is forgotten after its removal or kept with a
 * higher attempt count, while a waiting row whose delete is no longer queued is dropped.
 * ensureTable() has to run before the other methods. Rows without an owner stay out of the
 * per-user reads until claimUnowned() assigns them.
 */
#include "core/data/queue/DeletedRecordFiles.h"

namespace tenvora {
namespace {
using sqlite::Null;
using sqlite::Value;
}  // namespace

DeletedRecordFiles::DeletedRecordFiles(sqlite::Database& db, std::shared_ptr<Clock> clock)
    : db_(db), clock_(std::move(clock)) {}

void DeletedRecordFiles::ensureTable() {
  db_.exec(
      "CREATE TABLE IF NOT EXISTS DeletedRecordFiles (id INTEGER PRIMARY KEY AUTOINCREMENT, "
      "table_name TEXT NOT NULL, entity_id TEXT NOT NULL, url TEXT NOT NULL, user_id TEXT, "
      "due INTEGER NOT NULL DEFAULT 0, attempts INTEGER NOT NULL DEFAULT 0, created_at INTEGER NOT NULL DEFAULT 0, "
      "UNIQUE (table_name, entity_id, url));"
      "CREATE INDEX IF NOT EXISTS DeletedRecordFiles_owner ON DeletedRecordFiles(user_id, due)");
}

void DeletedRecordFiles::note(const std::string& table, const std::string& entityId,
                              const std::vector<std::string>& urls, const std::optional<std::string>& userId) {
  const std::int64_t now = clock_->nowUtc().millisecondsSinceEpoch();
  // The unique key of table, record and url turns a repeated note into a no-op, so a file already
  // noted keeps its owner, due flag and attempts.
  for (const auto& url : urls)
    db_.execute(
        "INSERT OR IGNORE INTO DeletedRecordFiles (table_name, entity_id, url, user_id, created_at) "
        "VALUES (?, ?, ?, ?, ?)",
        {table, entityId, url, userId ? Value(*userId) : Value(Null{}), now});
}

// The match is by record alone, whoever owns the rows, and a record without noted files changes
// nothing.
void DeletedRecordFiles::markDue(const std::string& table, const std::vector<std::string>& entityIds) {
  for (const auto& id : entityIds)
    db_.execute("UPDATE DeletedRecordFiles SET due = 1 WHERE table_name = ? AND entity_id = ?", {table, id});
}

std::vector<DeletedRecordFile> DeletedRecordFiles::due(const std::string& userId) {
  std::vector<DeletedRecordFile> out;
  for (const auto& r : db_.query(
           "SELECT id, table_name, entity_id, url, attempts FROM DeletedRecordFiles WHERE due = 1 AND user_id = ? "
           "ORDER BY id",
           {userId}))
    out.push_back({r.integer("id").value_or(0), r.text("table_name").value_or(""), r.text("entity_id").value_or(""),
                   r.text("url").value_or(""), r.integer("attempts").value_or(0)});
  return out;
}

bool DeletedRecordFiles::anyWaiting(const std::string& userId) {
  return db_.queryOne("SELECT 1 AS one FROM DeletedRecordFiles WHERE due = 0 AND user_id = ? LIMIT 1", {userId})
      .has_value();
}

int DeletedRecordFiles::forgetUnsent(const std::string& userId,
                                     const std::set<std::pair<std::string, std::string>>& queuedDeletes) {
  int forgotten = 0;
  auto tx = db_.transaction();
  for (const auto& r : db_.query(
           "SELECT id, table_name, entity_id FROM DeletedRecordFiles WHERE due = 0 AND user_id = ?", {userId})) {
    // Due rows are excluded by the query: their delete has gone through, so its absence from the
    // queue must not make their files forgotten.
    if (queuedDeletes.count({r.text("table_name").value_or(""), r.text("entity_id").value_or("")})) continue;
    forgotten += db_.execute("DELETE FROM DeletedRecordFiles WHERE id = ?", {r.integer("id").value_or(0)});
  }
  tx.commit();
  return forgotten;
}

void DeletedRecordFiles::forget(const std::vector<std::int64_t>& ids) {
  if (ids.empty()) return;
  auto tx = db_.transaction();
  for (auto id : ids) db_.execute("DELETE FROM DeletedRecordFiles WHERE id = ?", {id});
  tx.commit();
}

// The due flag stays set, so the next due() returns these rows again; no limit on attempts is
// applied here.
void DeletedRecordFiles::retryLater(const std::vector<std::int64_t>& ids) {
  if (ids.empty()) return;
  auto tx = db_.transaction();
  for (auto id : ids) db_.execute("UPDATE DeletedRecordFiles SET attempts = attempts + 1 WHERE id = ?", {id});
  tx.commit();
}

int DeletedRecordFiles::claimUnowned(const std::string& userId) {
  return db_.execute("UPDATE DeletedRecordFiles SET user_id = ? WHERE user_id IS NULL", {userId});
}

}  // namespace tenvora
