#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/data/queue/DeletedRecordFiles.h"
#include "core/data/queue/OfflineRequestQueue.h"
#include "core/data/sqlite/Sqlite.h"
#include "core/foundation/Clock.h"

namespace tenvora {

// One connection over both databases: the queue file is its main database and tenvora.db is attached as
// "local", so a local write and its queue row commit in one transaction.
//
// With WAL, SQLite commits the files of one transaction one after the other (main first), so a crash can
// fall between the queue's commit and the local one. Every write therefore stamps its queue row and a one-row
// mark in tenvora.db with the same token; at open, a queue change whose token the mark never reached is
// undone, so after recovery a write is either wholly there or wholly absent.
class WriteStore {
 public:
  static constexpr const char* kLocalSchema = "local";

  // Both files must exist or be creatable; the local schema is migrated elsewhere before this opens.
  static std::unique_ptr<WriteStore> open(const std::string& queuePath, const std::string& localPath,
                                          std::shared_ptr<Clock> clock = systemClock());
  // The same over a queue file already opened (sqlite::Database::open with its defaults).
  static std::unique_ptr<WriteStore> open(std::unique_ptr<sqlite::Database> queueDb, const std::string& localPath,
                                          std::shared_ptr<Clock> clock = systemClock());

  // Another connection over the files this store holds open, for a worker thread: without the set-up and the
  // crash recovery, which are the first connection's alone (recovery beside a live write would undo it).
  std::unique_ptr<WriteStore> openBeside(std::shared_ptr<Clock> clock) const;

  sqlite::Database& db() { return *db_; }
  const std::shared_ptr<OfflineRequestQueue>& queue() const { return queue_; }
  DeletedRecordFiles& deletedFiles() { return deletedFiles_; }

  // Runs `localWrite` and records `request` for `userId` in one transaction; nothing is kept when either fails.
  OfflineRequestQueue::Recorded writeAndQueue(const std::function<void(sqlite::Database&)>& localWrite,
                                              const HttpRequest& request, const std::optional<std::string>& userId);

  // Runs `localWrite` and records every request for `userId` under `groupKey`, in one transaction.
  void writeAndQueueBatch(const std::function<void(sqlite::Database&)>& localWrite,
                          const std::vector<HttpRequest>& requests, const std::optional<std::string>& userId,
                          const std::optional<std::string>& groupKey);

  // Undoes the queue part of a write whose local part never committed. Returns the writes undone.
  int recoverInterruptedWrites();

 private:
  WriteStore(std::unique_ptr<sqlite::Database> db, std::shared_ptr<Clock> clock, std::string localPath);
  std::int64_t localMark();
  // The local write and the queue rows `queueRows` records under one write token, in one transaction.
  void writeUnderOneToken(const std::function<void(sqlite::Database&)>& localWrite,
                          const std::function<void(std::int64_t)>& queueRows);

  std::unique_ptr<sqlite::Database> db_;
  std::string localPath_;
  std::shared_ptr<OfflineRequestQueue> queue_;
  DeletedRecordFiles deletedFiles_;
};

}  // namespace tenvora
