/*
 * Runs one backup from lock to result. `sync` takes the repository's lock, clears the last run's
 * state, starts the deadline and awaits `runBatchSync`, then turns a time-out, a `Failure` or an
 * exception into a `SyncResult`. `runBatchSync` leaves the jobs it loaded in `loaded_`, so `sync`
 * can still count what is left in the queue after an early exit. The engine, the integrity check
 * and the pauses share one deadline object.
 */
#include "core/data/sync/SyncRun.h"

#include <unordered_set>

#include "core/data/queue/BackendTables.h"
#include "core/data/sync/RepositorySyncStore.h"
#include "core/foundation/AppLog.h"

namespace tenvora {

// Members initialize in declaration order: the default store is built from `repository_`, since
// `config.repository` is already moved from, and `deadline_` needs `clock_` to be set.
SyncRun::SyncRun(SyncRunConfig config)
    : repository_(std::move(config.repository)),
      store_(config.store ? std::move(config.store) : std::make_shared<RepositorySyncStore>(repository_)),
      clock_(config.clock ? std::move(config.clock) : systemClock()),
      timeLimit_(config.timeLimit),
      deadline_(std::make_shared<SyncDeadline>(clock_)) {
  // The engine and the integrity check get the same wrapped remote, so the time limit covers the
  // calls of both.
  auto remote = std::make_shared<DeadlineRemote>(std::move(config.remote), deadline_);
  SyncEngineDeps deps;
  deps.store = store_;
  deps.remote = remote;
  deps.clock = clock_;
  deps.pause = deadlinePause(config.pause ? std::move(config.pause) : realPause(), deadline_);
  deps.jitter = std::move(config.jitter);
  deps.picturesRoot = config.picturesRoot;
  engine_ = std::make_unique<SyncEngine>(std::move(deps));
  integrity_ = std::make_unique<IntegrityCheck>(repository_, *engine_, store_, remote);
}

void SyncRun::recordFailure(const std::string& error) {
  Json& stats = repository_->syncStats();
  // A missing or non-integer counter counts as 0, so stats of an unexpected shape do not raise
  // here.
  const int failed = stats.contains("failedSyncs") && stats["failedSyncs"].is_number_integer()
                         ? stats["failedSyncs"].get<int>()
                         : 0;
  stats["failedSyncs"] = failed + 1;
  stats["lastError"] = Json{{"error", error}, {"time", clock_->now().toIso8601()}};
  appLog("❌ SYNC_FAILURE: " + error, LogLevel::error);
}

// A time-out does not pass through `recordFailure`, so `lastError` and `failedSyncs` stay as
// `sync` reset them.
SyncResult SyncRun::onSyncTimeout(int remaining) {
  appLog("❌ Sync timed out after 5 minutes", LogLevel::error);
  return SyncResult::failed(SyncResult::kTimedOut, remaining, SyncOutcome::timedOut, static_cast<int>(loaded_.size()));
}

namespace {
SyncOutcome outcomeOf(const Failure& f) {
  if (f.kind == FailureKind::network) return SyncOutcome::unreachable;
  if (f.kind == FailureKind::auth || f.kind == FailureKind::sessionExpired) return SyncOutcome::sessionRefused;
  return SyncOutcome::failed;
}
}  // namespace

QCoro::Task<SyncResult> SyncRun::sync(SyncProgress onProgress) {
  // The guard lives until the coroutine ends, so the deadline is stopped and the engine's run
  // closed while the lock is still held.
  auto guard = co_await repository_->syncLock().acquire();
  appLog("🔒 Sync lock acquired", LogLevel::debug);
  Json& stats = repository_->syncStats();
  stats["lastError"] = nullptr;
  stats["failedSyncs"] = 0;

  loaded_.clear();
  engine_->beginRun();
  deadline_->start(timeLimit_);
  SyncResult result;
  try {
    auto body = co_await runBatchSync(std::move(onProgress));
    // Tested before the body's own result, so a time-out wins over any failure it caused. It also
    // replaces the placeholder count of 0 that `runBatchSync` returns on a time-out with the real
    // one; an unreadable queue (-1) is shown as 0.
    if (deadline_->tripped()) {
      result = onSyncTimeout(std::max(0, stillQueued(loaded_)));
    } else if (body) {
      result = body.value();
    } else {
      recordFailure(body.failure().message);
      result = SyncResult::failed("Sync failed: " + body.failure().message, std::max(0, stillQueued(loaded_)),
                                  outcomeOf(body.failure()), static_cast<int>(loaded_.size()));
    }
  } catch (const std::exception& e) {
    recordFailure(e.what());
    result = SyncResult::failed(std::string("Sync failed: ") + e.what(), std::max(0, stillQueued(loaded_)),
                                SyncOutcome::failed, static_cast<int>(loaded_.size()));
  }
  // Reached after a result, a failure or a caught exception alike, so the next run does not start
  // with this one's deadline or remote file state.
  deadline_->stop();
  engine_->endRun();
  repository_->remoteFileState().clear();
  appLog("🔓 Sync lock released", LogLevel::debug);
  co_return result;
}

// A failure returned before `loaded_` is filled is reported with a total of 0, because `sync`
// takes its counts from there.
QCoro::Task<Result<SyncResult>> SyncRun::runBatchSync(SyncProgress onProgress) {
  if (!repository_->initialized()) co_return Failure::server("Cannot sync: clients not initialized.");
  // The queue holds the writes of one account: without a session there is nobody to send them as.
  const auto userId = repository_->currentUserId();
  if (!userId || userId->empty()) co_return Failure::auth("Cannot sync: nobody is signed in.");

  if (auto reconciled = engine_->reconcileQueue(); !reconciled) co_return reconciled.failure();
  auto checked = co_await integrity_->runIntegrityCheck(*userId);
  if (!checked) appLog("⚠️ Integrity check failed (continuing): " + checked.failure().message, LogLevel::warning);

  // Loaded after reconciling and checking, so queue changes made by those two steps are part of
  // this run.
  auto loaded = engine_->loadPendingJobs();
  if (!loaded) co_return loaded.failure();
  loaded_ = std::move(loaded).value();
  if (loaded_.empty()) {
    // Storage objects that an earlier run could not remove after their record's delete.
    co_await engine_->removeFilesOfDeletedRecords();
    co_return SyncResult::succeeded(SyncResult::kNothingToDo, SyncOutcome::nothingToDo);
  }
  appLog("🚀 Starting batch sync for " + std::to_string(loaded_.size()) + " operations...", LogLevel::info);

  // Opened only once there is something to send: an empty queue returns above without the mode
  // change or the probe.
  ClientModeWindow window(repository_->conditionalClient(), ClientMode::sync);
  switch (co_await engine_->checkConnectivity()) {
    case ProbeOutcome::reachable: break;
    case ProbeOutcome::unreachable: co_return Failure::network("Connectivity unstable.");
    case ProbeOutcome::sessionRefused: co_return Failure::sessionExpired("The backend refused the session.");
  }

  const int total = static_cast<int>(loaded_.size());
  int done = 0;
  const JobGroups groups = groupJobsByTableAndOperation(loaded_);
  const auto& tables = backendTables();
  // With tables A, B the upserts go A, B and the deletes below B, A, so a child is not sent before
  // its parent, nor a parent deleted before its child.
  for (auto it = tables.begin(); it != tables.end() && !deadline_->expired(); ++it) {
    const auto* group = findGroup(groups, std::string(it->table) + "-UPSERT");
    if (!group) continue;
    auto sent = co_await engine_->upsertTable(std::string(it->table), *group);
    if (!sent) co_return sent.failure();
    // Progress counts jobs handled, not sent: a group of 10 with 3 deferred still adds 10.
    done += static_cast<int>(group->size());
    if (onProgress) onProgress(done, total);
  }
  for (auto it = tables.rbegin(); it != tables.rend() && !deadline_->expired(); ++it) {
    const auto* group = findGroup(groups, std::string(it->table) + "-DELETE");
    if (!group) continue;
    co_await engine_->cleanupFilesForDeletedEntities(std::string(it->table), *group);
    auto sent = co_await engine_->deleteBatchAdaptive(std::string(it->table), *group);
    if (!sent) co_return sent.failure();
    done += static_cast<int>(group->size());
    if (onProgress) onProgress(done, total);
  }
  if (!deadline_->expired()) co_await engine_->removeFilesOfDeletedRecords();
  // An expired deadline ends the loops early and lands here. If it has not tripped, the run goes
  // on and the jobs left over make it partial.
  if (deadline_->tripped()) co_return SyncResult::failed(SyncResult::kTimedOut, 0, SyncOutcome::timedOut, total);

  Json& stats = repository_->syncStats();
  stats["lastSyncAttempt"] = clock_->now().toIso8601();
  const int remaining = stillQueued(loaded_);
  if (remaining < 0) co_return Failure::cache("Cannot read the queue after sending.");
  // Dropped jobs have left the queue, so `stillQueued` cannot see them. With 10 loaded, 2 queued
  // and 1 dropped the message reads "2 of 10 operations are still queued, 1 were refused by the
  // server".
  const int refused = engine_->report().count(JobFate::dropped);
  if (remaining > 0 || refused > 0) {
    auto result = SyncResult::incomplete(remaining, refused, total);
    appLog("⚠️ " + result.message, LogLevel::warning);
    co_return result;
  }
  const int succeeded = stats.contains("successfulSyncs") && stats["successfulSyncs"].is_number_integer()
                            ? stats["successfulSyncs"].get<int>()
                            : 0;
  stats["successfulSyncs"] = succeeded + 1;
  co_return SyncResult::succeeded(SyncResult::kFinished, SyncOutcome::finished, total);
}

// Matches by row id, so jobs queued during the run do not count: with rows 1, 2, 3 loaded and 3, 4
// in the queue now, the result is 1.
int SyncRun::stillQueued(const std::vector<PendingJob>& jobs) {
  if (jobs.empty()) return 0;
  auto rows = store_->queueRows();
  if (!rows) return -1;
  std::unordered_set<std::int64_t> loaded;
  for (const auto& job : jobs) loaded.insert(job.rowId);
  int n = 0;
  for (const auto& row : rows.value()) n += loaded.count(row.id) > 0;
  return n;
}

}  // namespace tenvora
