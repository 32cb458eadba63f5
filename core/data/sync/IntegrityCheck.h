#pragma once
#include <QCoroTask>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/data/repository/DataRepository.h"
#include "core/data/sync/SyncPorts.h"
#include "core/foundation/DateTime.h"
#include "core/foundation/Enums.h"

namespace tenvora {

class SyncEngine;

struct IntegrityIssue {
  std::string modelType;  // "Property", "Tenant", ...; for a queued job, the job's model type
  std::string entityId;   // "unknown" where the record has none
  IntegrityIssueType type = IntegrityIssueType::queueMismatch;
  std::string description;
  bool operator==(const IntegrityIssue&) const = default;
};

struct IntegrityReport {
  int verifiedCount = 0;  // records whose backend state could be read and compared
  int issueCount = 0;
  bool hasIssues = false;
  int skippedCount = 0;  // records left out because their queued upsert sends them anyway
  int unreadCount = 0;   // records left out because the backend read of their chunk failed
  // Never "passed" while records went uncompared.
  std::string summary() const;
  bool operator==(const IntegrityReport&) const = default;
};

// What one comparison did with its records.
struct CompareCounts {
  int compared = 0;
  int skipped = 0;  // queued upsert, not read
  int unread = 0;   // the backend read of their chunk failed
  CompareCounts& operator+=(const CompareCounts& o) {
    compared += o.compared;
    skipped += o.skipped;
    unread += o.unread;
    return *this;
  }
};

// One local record as the comparison sees it.
struct KeyedRecord {
  std::optional<std::string> key;
  std::optional<DateTime> updatedAt;
};

// Before a run sends the queue: queued writes of records gone locally, records the backend lacks or holds in an
// older state, and properties whose parent is gone. Missing records are queued again, stale deletes removed,
// orphans only reported.
class IntegrityCheck {
 public:
  static constexpr std::size_t kCompareChunk = 100;

  // `engine` answers the local existence test; `remote` reads the backend.
  IntegrityCheck(std::shared_ptr<DataRepository> repository, SyncEngine& engine, std::shared_ptr<SyncStore> store,
                 std::shared_ptr<SyncRemote> remote);

  QCoro::Task<Result<IntegrityReport>> runIntegrityCheck(std::string userId);

  Result<std::vector<IntegrityIssue>> findQueuedJobsForDeletedEntities();
  QCoro::Task<Result<std::vector<IntegrityIssue>>> findEntitiesMissingFromRemote(std::string userId);
  Result<std::set<std::string>> accessiblePropertyIds(const std::string& userId);
  // Appends its issues; counts the records it compared and those it left out. Records of a chunk whose backend
  // read failed are neither verified nor reported, so a failed read never requeues a record. Records whose
  // upsert is queued (and no delete) are not read either: the queued write sends their local state.
  QCoro::Task<CompareCounts> compareWithRemote(std::string modelType, std::string table, std::string keyColumn,
                                     std::vector<KeyedRecord> records, std::vector<IntegrityIssue>* issues);
  Result<std::vector<IntegrityIssue>> findOrphanedProperties();

  QCoro::Task<> repairIntegrityIssues(std::vector<IntegrityIssue> issues);
  QCoro::Task<VoidResult> requeueEntity(std::string modelType, std::string entityId);
  VoidResult removeStaleDeletes(const std::string& modelType, const std::string& entityId);

 private:
  using RecordKey = std::pair<std::string, std::string>;  // (table, key value)
  // The queue as the check needs it, read once per check: which records have a queued upsert, and the queued
  // deletes by record.
  struct QueueIndex {
    std::set<RecordKey> upserts;
    std::map<RecordKey, std::vector<std::int64_t>> deletes;
  };
  Result<QueueIndex> buildQueueIndex();
  VoidResult ensureQueueIndex();

  std::shared_ptr<DataRepository> repository_;
  SyncEngine& engine_;
  std::shared_ptr<SyncStore> store_;
  std::shared_ptr<SyncRemote> remote_;
  std::optional<QueueIndex> index_;
  bool checking_ = false;  // inside runIntegrityCheck: the index lives until its end
  CompareCounts counts_;
};

}  // namespace tenvora
