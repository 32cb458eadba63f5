#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/data/sqlite/Sqlite.h"
#include "core/foundation/Clock.h"

namespace tenvora {

// One storage object of a record whose delete was queued.
struct DeletedRecordFile {
  std::int64_t id = 0;
  std::string table;     // backend table of the record: "tenants"
  std::string entityId;  // the record's id
  std::string url;       // the object's public URL
  std::int64_t attempts = 0;
  bool operator==(const DeletedRecordFile&) const = default;
};

// The storage objects of deleted records, kept in the queue database beside the delete jobs (table
// DeletedRecordFiles). A file is noted in the transaction that deletes its record and queues the DELETE; it
// becomes due when that DELETE went through, and stays until its removal from storage succeeded. A delete that
// leaves the queue without going through (record restored, cancelled) takes its noted files with it: they are
// never removed. Rows are kept by record, not by queue row, so they survive a quarantine and its restore.
class DeletedRecordFiles {
 public:
  static constexpr const char* kTable = "DeletedRecordFiles";

  DeletedRecordFiles(sqlite::Database& db, std::shared_ptr<Clock> clock);

  void ensureTable();
  // Notes `urls` of a record about to be deleted by `userId` (already noted ones stay as they are).
  void note(const std::string& table, const std::string& entityId, const std::vector<std::string>& urls,
            const std::optional<std::string>& userId);
  // The records' DELETE went through: their files may go.
  void markDue(const std::string& table, const std::vector<std::string>& entityIds);
  // The due files of one account, oldest first.
  std::vector<DeletedRecordFile> due(const std::string& userId);
  // Whether any file of `userId` still waits for its record's DELETE.
  bool anyWaiting(const std::string& userId);
  // Forgets the not yet due files of `userId` whose record has no queued DELETE among `queuedDeletes`
  // (table, id): the delete was cancelled or dropped unsent. Returns how many were forgotten.
  int forgetUnsent(const std::string& userId, const std::set<std::pair<std::string, std::string>>& queuedDeletes);
  // Removed from storage (or refused for good): forgotten.
  void forget(const std::vector<std::int64_t>& ids);
  // Removal failed: kept for the next sync, one attempt more.
  void retryLater(const std::vector<std::int64_t>& ids);
  // Gives rows without an owner (noted while nobody was signed in) to `userId`, as the queue does with its rows.
  int claimUnowned(const std::string& userId);

 private:
  sqlite::Database& db_;
  std::shared_ptr<Clock> clock_;
};

}  // namespace tenvora
