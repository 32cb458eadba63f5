#include "core/data/repository/WriteStore.h"

#include <algorithm>

#include "core/foundation/AppLog.h"

namespace tenvora {

WriteStore::WriteStore(std::unique_ptr<sqlite::Database> db, std::shared_ptr<Clock> clock, std::string localPath)
    : db_(std::move(db)),
      localPath_(std::move(localPath)),
      queue_(std::make_shared<OfflineRequestQueue>(*db_, clock)),
      deletedFiles_(*db_, clock) {}

std::unique_ptr<WriteStore> WriteStore::open(const std::string& queuePath, const std::string& localPath,
                                             std::shared_ptr<Clock> clock) {
  return open(sqlite::Database::open(queuePath), localPath, std::move(clock));
}

std::unique_ptr<WriteStore> WriteStore::open(std::unique_ptr<sqlite::Database> db, const std::string& localPath,
                                             std::shared_ptr<Clock> clock) {
  db->execute("ATTACH DATABASE ? AS local", {localPath});
  // Both files: WAL and synchronous=FULL, so a confirmed write survives a crash and a power cut.
  db->exec("PRAGMA local.journal_mode=WAL; PRAGMA local.synchronous=FULL");
  std::unique_ptr<WriteStore> store(new WriteStore(std::move(db), std::move(clock), localPath));
  auto& d = *store->db_;
  auto tx = d.transaction();
  store->queue_->ensureTable();
  store->deletedFiles_.ensureTable();
  const bool hadMark = d.queryOne("SELECT 1 FROM local.sqlite_master WHERE type='table' AND name='QueueWriteMark'")
                           .has_value();
  d.exec("CREATE TABLE IF NOT EXISTS local.QueueWriteMark (id INTEGER PRIMARY KEY CHECK (id = 1), token INTEGER NOT NULL)");
  if (!hadMark) {
    // A new or replaced local file knows no tokens: take the queue as it is.
    d.execute("INSERT OR REPLACE INTO local.QueueWriteMark (id, token) VALUES (1, ?)",
              {store->queue_->maxWriteToken()});
  }
  tx.commit();
  store->recoverInterruptedWrites();
  return store;
}

std::unique_ptr<WriteStore> WriteStore::openBeside(std::shared_ptr<Clock> clock) const {
  auto db = sqlite::Database::open(db_->path());
  db->execute("ATTACH DATABASE ? AS local", {localPath_});
  db->exec("PRAGMA local.synchronous=FULL");
  return std::unique_ptr<WriteStore>(new WriteStore(std::move(db), std::move(clock), localPath_));
}

std::int64_t WriteStore::localMark() {
  auto row = db_->queryOne("SELECT token FROM local.QueueWriteMark WHERE id = 1");
  return row ? row->integer("token").value_or(0) : 0;
}

int WriteStore::recoverInterruptedWrites() {
  const std::int64_t mark = localMark();
  int undone = 0;
  for (std::int64_t top = queue_->maxWriteToken(); top > mark; top = queue_->maxWriteToken()) {
    queue_->undoWrite(top);
    ++undone;
    appLog("A write was interrupted before its local change was saved; its queued request was withdrawn",
           LogLevel::warning);
  }
  return undone;
}

OfflineRequestQueue::Recorded WriteStore::writeAndQueue(const std::function<void(sqlite::Database&)>& localWrite,
                                                        const HttpRequest& request,
                                                        const std::optional<std::string>& userId) {
  OfflineRequestQueue::Recorded recorded;
  writeUnderOneToken(localWrite, [&](std::int64_t token) { recorded = queue_->record(request, userId, token); });
  return recorded;
}

void WriteStore::writeAndQueueBatch(const std::function<void(sqlite::Database&)>& localWrite,
                                    const std::vector<HttpRequest>& requests, const std::optional<std::string>& userId,
                                    const std::optional<std::string>& groupKey) {
  // One token for the whole batch: an interrupted commit withdraws all of its rows together.
  writeUnderOneToken(localWrite, [&](std::int64_t token) {
    for (const auto& request : requests) queue_->record(request, userId, token, groupKey);
  });
}

void WriteStore::writeUnderOneToken(const std::function<void(sqlite::Database&)>& localWrite,
                                    const std::function<void(std::int64_t)>& queueRows) {
  try {
    auto tx = db_->transaction();
    // Read under the transaction's write lock, so another connection's writes never share a token.
    const std::int64_t token = std::max(localMark(), queue_->maxWriteToken()) + 1;
    localWrite(*db_);
    queueRows(token);
    db_->execute("UPDATE local.QueueWriteMark SET token = ? WHERE id = 1", {token});
    tx.commit();
  } catch (...) {
    // A commit that failed after the queue file took it leaves a withdrawn-able row: settle it now.
    try {
      if (db_->inTransaction()) db_->exec("ROLLBACK");
      recoverInterruptedWrites();
    } catch (...) {
    }
    throw;
  }
}

}  // namespace tenvora
