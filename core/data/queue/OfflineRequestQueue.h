#pragma once
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/backend/http/HttpClient.h"
#include "core/data/queue/QueueRow.h"
#include "core/data/queue/QueuedRecords.h"
#include "core/data/sqlite/Sqlite.h"
#include "core/foundation/Clock.h"

namespace tenvora {

// The persistent queue of backend writes: table HttpJobs in the main database of `db`.
// Statements run on their own unless the caller holds a transaction on `db` (the repository's write path).
class OfflineRequestQueue {
 public:
  static constexpr std::string_view kFileName = "offline_request_queue.sqlite";
  static constexpr std::string_view kTable = "HttpJobs";
  // The queue never replays on its own: sync runs do.
  static constexpr std::chrono::hours kProcessingInterval{36500 * 24};

  explicit OfflineRequestQueue(sqlite::Database& db, std::shared_ptr<Clock> clock = systemClock());

  // Creates HttpJobs when missing and adds the columns an older layout lacks.
  void ensureTable();
  // Marks the queue idle: a row left locked by a crashed send is unlocked.
  void start();
  void stop() { running_ = false; }
  bool running() const { return running_; }

  struct Recorded {
    std::int64_t rowId = 0;
    bool inserted = false;  // false: an identical row had its attempts raised
  };
  // Records a write of `userId`: an identical queued request (method, URL, encoding, body, owner) gets
  // attempts + 1, otherwise a new row. `writeToken` ties the row to the local write of the same transaction.
  // `groupKey` ties rows that stand or fall together (one cascade delete).
  Recorded record(const HttpRequest& request, const std::optional<std::string>& userId,
                  std::optional<std::int64_t> writeToken = std::nullopt,
                  std::optional<std::string> groupKey = std::nullopt);
  std::optional<std::string> groupOf(std::int64_t id);
  // Removes every row of the group; returns how many went.
  int deleteGroup(const std::string& groupKey);

  // All rows, ascending created_at.
  std::vector<QueueRow> queueRows();
  // The rows of one account, ascending created_at: the only rows that may be sent in its session.
  std::vector<QueueRow> queueRowsOf(const std::string& userId);
  std::optional<QueueRow> rowById(std::int64_t id);
  std::int64_t count();

  bool deleteQueueRow(std::int64_t id);
  // Deletes exactly these rows in one transaction; returns how many existed.
  int deleteQueueRows(const std::vector<std::int64_t>& ids);
  void setLocked(std::int64_t id, bool locked);
  // The id of a queued request identical to `row` (method, URL, encoding, body, owner), if any.
  std::optional<std::int64_t> findIdentical(const QueueRow& row);
  // Inserts a row as given (a new id is assigned; the stored request hash is recomputed).
  std::int64_t insertRow(const QueueRow& row);
  // Gives rows without an owner (older layout) to `userId`.
  int claimUnowned(const std::string& userId);
  // The account the queue last belonged to, kept beside the rows so a switch is seen after a restart.
  std::optional<std::string> lastOwner();
  void setLastOwner(const std::string& userId);

  // Bookkeeping of the write path's crash recovery.
  std::int64_t maxWriteToken();
  // Undoes what the write of `token` did to the queue: new rows go, raised attempts drop by one.
  void undoWrite(std::int64_t token);

  sqlite::Database& database() { return db_; }

  // A journal of the records every request recorded or inserted from now on writes, kept while it lives (a
  // refresh's window between its backend read and its local write).
  std::shared_ptr<RecordJournal> openJournal();

 private:
  void noteInJournals(std::string_view url, const std::optional<std::string>& body);

  std::int64_t nowMs() const { return clock_->nowUtc().millisecondsSinceEpoch(); }
  void backfillHashes();
  std::optional<std::int64_t> findIdentical(const QueueRow& row, std::int64_t hash);

  sqlite::Database& db_;
  std::shared_ptr<Clock> clock_;
  bool running_ = false;
  std::vector<std::weak_ptr<RecordJournal>> journals_;
};

// The identity used to find an identical queued request quickly.
std::int64_t requestHash(std::string_view method, std::string_view url, const std::optional<std::string>& encoding,
                         const std::optional<std::string>& body, const std::optional<std::string>& userId);

}  // namespace tenvora
