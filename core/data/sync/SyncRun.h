#pragma once
#include <QCoroTask>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>

#include "core/data/repository/DataRepository.h"
#include "core/data/sync/IntegrityCheck.h"
#include "core/data/sync/SyncDeadline.h"
#include "core/data/sync/SyncEngine.h"
#include "core/data/sync/SyncResult.h"

namespace tenvora {

// Called after each table group with the jobs handled so far and the jobs loaded at the start.
using SyncProgress = std::function<void(int done, int total)>;

struct SyncRunConfig {
  std::shared_ptr<DataRepository> repository;
  std::shared_ptr<SyncRemote> remote;  // the sync's backend calls (BackendSyncRemote over the main client)
  std::shared_ptr<SyncStore> store;    // RepositorySyncStore over the repository when none
  std::shared_ptr<Clock> clock;        // the repository's clock is not reachable: systemClock() when none
  SyncPause pause;                     // realPause() when none
  std::function<int()> jitter;
  std::chrono::milliseconds timeLimit{std::chrono::minutes(5)};
  QString picturesRoot;
};

// One backup: under the repository's sync lock, reconcile the queue, check and repair the signed-in user's data,
// probe the backend, send the upserts table by table (parents first) and the deletes in reverse order. The
// result tells the truth: jobs still queued at the end make it partial; a run past its time limit stops
// between batches, keeps the lock until it has stopped, and only then reports the time-out.
class SyncRun {
 public:
  explicit SyncRun(SyncRunConfig config);

  // Never raises; every error becomes a failed result.
  QCoro::Task<SyncResult> sync(SyncProgress onProgress);

  SyncEngine& engine() { return *engine_; }
  IntegrityCheck& integrity() { return *integrity_; }
  const SyncReport& lastReport() const { return engine_->report(); }

 private:
  QCoro::Task<Result<SyncResult>> runBatchSync(SyncProgress onProgress);
  SyncResult onSyncTimeout(int remaining);
  // Loaded jobs still queued; -1 when the queue cannot be read.
  int stillQueued(const std::vector<PendingJob>& jobs);
  void recordFailure(const std::string& error);

  std::shared_ptr<DataRepository> repository_;
  std::shared_ptr<SyncStore> store_;
  std::shared_ptr<Clock> clock_;
  std::chrono::milliseconds timeLimit_;
  std::shared_ptr<SyncDeadline> deadline_;
  std::unique_ptr<SyncEngine> engine_;
  std::unique_ptr<IntegrityCheck> integrity_;
  std::vector<PendingJob> loaded_;
};

}  // namespace tenvora
