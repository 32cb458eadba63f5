#pragma once
#include <QCoroTask>
#include <QString>

#include <cstdint>
#include <deque>
#include <map>
#include <set>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/data/queue/PendingJob.h"
#include "core/data/sync/BatchSizer.h"
#include "core/data/sync/FileSync.h"
#include "core/data/sync/RemotePayload.h"
#include "core/data/sync/SyncPorts.h"
#include "core/data/sync/SyncReport.h"
#include "core/foundation/Clock.h"

namespace tenvora {

struct SyncEngineDeps {
  std::shared_ptr<SyncStore> store;
  std::shared_ptr<SyncRemote> remote;
  std::shared_ptr<Clock> clock = systemClock();
  SyncPause pause = realPause();
  // 0..499 ms added to each probe retry pause; a fresh random source per check when none.
  std::function<int()> jitter;
  QString picturesRoot;  // picturesRoot() when empty
};

// The queued jobs of one entity within one table's group: the newest is what is sent (its row rebuilt from the
// local record); the older ones are the same write in earlier forms and leave the queue with it.
struct EntityJobs {
  std::string entityId;
  PendingJob newest;
  std::vector<PendingJob> older;
  std::vector<std::int64_t> rowIds() const;
};
// One entry per entity id, in order of first occurrence; newest = highest rowId.
std::vector<EntityJobs> collapseByEntity(const std::vector<PendingJob>& jobs);

enum class ProbeOutcome { reachable, unreachable, sessionRefused };

// How queued writes reach the backend, table by table: the queue read and reconciled, the backend probed,
// upserts in adaptive batches (properties parent first, in passes), deletes in adaptive batches (properties
// children first), files uploaded on the way. Each operation handles its own batch failures; what it returns
// as a failure is meant to end the run. Every job that was not sent stays queued unless the record is gone or
// the backend refused the row for good, and report() tells which and why.
class SyncEngine {
 public:
  static constexpr std::chrono::milliseconds kPropertyDeletePause{100};
  static constexpr int kConnectivityAttempts = 3;

  explicit SyncEngine(SyncEngineDeps deps);

  // --- the queue ---
  // The signed-in account's queued jobs, oldest first. A row that cannot be read fails the whole read.
  Result<std::vector<PendingJob>> loadPendingJobs();
  // Removes upserts of records that no longer exist locally; a row that cannot be checked stays.
  VoidResult reconcileQueue();
  // Whether the local store holds the record; true when it cannot answer, so no job is dropped for that.
  bool existsLocally(const std::string& table, const std::string& entityId);
  VoidResult deleteQueueJobs(const std::vector<std::int64_t>& rowIds);

  // --- the probe ---
  // Reachable as soon as "tenants" and "properties" both answer a one-row read; unreachable after three
  // attempts; a refused session ends the probe at once.
  QCoro::Task<ProbeOutcome> checkConnectivity();

  // --- sending ---
  // The upsert jobs of one table ("properties": upsertPropertiesHierarchically). Fails only when the remote file
  // state cannot be read ("Sync Aborted: Could not verify remote file state.") or the queue cannot be changed.
  QCoro::Task<VoidResult> upsertTable(std::string table, std::vector<PendingJob> jobs);
  QCoro::Task<VoidResult> upsertBatchAdaptive(std::string table, std::vector<PendingJob> jobs);
  QCoro::Task<VoidResult> upsertPropertiesHierarchically(std::vector<PendingJob> jobs);
  // One entity by itself; true when it was sent.
  QCoro::Task<bool> upsertSingle(std::string table, EntityJobs entity);
  // Before a table's deletes: notes the stored files of the records about to be deleted.
  QCoro::Task<> cleanupFilesForDeletedEntities(std::string table, std::vector<PendingJob> jobs);
  // After the deletes: removes what deleted records left in storage (earlier failures, interrupted runs).
  QCoro::Task<> removeFilesOfDeletedRecords();
  // The delete jobs of one table ("properties": deletePropertiesHierarchically). Only jobs whose ids are off the
  // backend afterwards leave the queue; the files noted before are removed for those only.
  QCoro::Task<VoidResult> deleteBatchAdaptive(std::string table, std::vector<PendingJob> jobs);
  QCoro::Task<VoidResult> deletePropertiesHierarchically(std::vector<PendingJob> jobs);

  // --- one run ---
  // Forgets the previous run's report and file state.
  void beginRun();
  // Empties the remote file-state cache.
  void endRun();
  const SyncReport& report() const { return report_; }
  FileSync& files() { return files_; }
  RemotePayloadBuilder& payloads() { return payloads_; }

 private:
  struct Candidate {
    EntityJobs jobs;
    RemotePayload payload;
  };
  enum class Attempt { pending, sent, dropped, refused, retry };
  struct SplitState {
    std::vector<Attempt> outcome;
    std::vector<std::optional<SyncFailure>> failure;
    bool permanentSeen = false;
  };
  struct DeleteItem {
    std::string id;
    std::vector<std::int64_t> rowIds;
  };

  QCoro::Task<VoidResult> sendAdaptiveUpserts(std::string table, std::deque<EntityJobs> list, BatchSizer* sizer,
                                              const std::map<std::string, RemotePayload>* prebuilt,
                                              std::vector<std::string>* sentIds);
  // Sends one range [lo, hi) of a batch; none on success, else the backend's failure.
  using RangeSender = std::function<QCoro::Task<std::optional<SyncFailure>>(std::size_t lo, std::size_t hi)>;
  // Sends [lo, hi); a permanent error halves the range until the bad item stands alone, so one bad row
  // does not take the others with it. Answers the transient failure that stopped it, if any.
  static QCoro::Task<std::optional<SyncFailure>> sendSplitting(const RangeSender& send, SplitState& state,
                                                               std::size_t lo, std::size_t hi);
  // Settles one entity whose row was not built: removes the jobs of a gone record, notes the rest.
  VoidResult settleUnbuilt(const std::string& table, const EntityJobs& entity, const RemotePayload& payload);
  // The queue rows that leave once the candidate's row is stored.
  static std::vector<std::int64_t> leavingRows(const Candidate& candidate);
  // The write-back and file clean-up of a stored row, and its note.
  QCoro::Task<> afterSent(const std::string& table, Candidate& candidate);
  VoidResult settleRefusedOrDropped(const std::string& table, const EntityJobs& entity, Attempt attempt,
                                    const SyncFailure& failure);

  QCoro::Task<VoidResult> sendAdaptiveDeletes(std::string table, std::deque<DeleteItem> list, BatchLimits limits,
                                              bool hierarchical);
  std::deque<DeleteItem> deleteItems(const std::string& table, const std::vector<PendingJob>& jobs);
  std::string onConflictOf(const std::string& table) const;

  std::shared_ptr<SyncStore> store_;
  std::shared_ptr<SyncRemote> remote_;
  std::shared_ptr<Clock> clock_;
  SyncPause pause_;
  std::function<int()> jitter_;
  SyncReport report_;
  FileSync files_;
  RemotePayloadBuilder payloads_;
};

}  // namespace tenvora
