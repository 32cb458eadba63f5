/*
 * Sends a table's queued upserts and settles each entity's queue rows by the outcome.
 * `upsertBatchAdaptive` collapses jobs to one entry per entity and sets bad ids aside;
 * `sendAdaptiveUpserts` builds rows, sends them in batches sized by a `BatchSizer` and puts
 * passing failures back in the list; `sendSplitting` halves a batch the backend refuses until the
 * bad row stands alone. What remains once the sizer gives up goes through `upsertSingle` or is
 * noted as failed. Rows leave the queue only after a send succeeded, the record proved missing or
 * the backend refused it for good.
 */
#include "core/data/sync/SyncEngine.h"
#include "core/data/queue/BackendTables.h"
#include "core/foundation/AppLog.h"
#include "core/foundation/Uuid.h"

namespace tenvora {


// Properties take their own path by hierarchy; the other tables go straight to the adaptive
// batches.
QCoro::Task<VoidResult> SyncEngine::upsertTable(std::string table, std::vector<PendingJob> jobs) {
  if (jobs.empty()) co_return VoidResult{};
  if (table == "properties") co_return co_await upsertPropertiesHierarchically(std::move(jobs));
  co_return co_await upsertBatchAdaptive(std::move(table), std::move(jobs));
}

// Settles an entity that produced no row to send. A kind other than `defer` is taken to mean the
// local record is missing. Only the last path touches the queue, so a failure returned from here
// means that its delete failed.
VoidResult SyncEngine::settleUnbuilt(const std::string& table, const EntityJobs& entity,
                                     const RemotePayload& payload) {
  if (payload.kind == RemotePayload::Kind::defer) {
    report_.note({table, entity.entityId, entity.rowIds(), JobFate::deferred, payload.reason});
    return {};
  }
  // A payment whose record is missing waits: it is usually written again right after its agreement.
  if (table == "lease_payments") {
    report_.note({table, entity.entityId, entity.rowIds(), JobFate::deferred, "local record missing"});
    return {};
  }
  // Unlike a deferral, `gone` does not mark the entity as held back, so records that depend on it
  // are not made to wait.
  report_.note({table, entity.entityId, entity.rowIds(), JobFate::gone, "local record missing"});
  return deleteQueueJobs(entity.rowIds());
}

// Callers pass only `refused` or `dropped`: any value but `refused` deletes the entity's queue
// rows. A refusal keeps them because it concerns the account, not the data.
VoidResult SyncEngine::settleRefusedOrDropped(const std::string& table, const EntityJobs& entity, Attempt attempt,
                                              const SyncFailure& failure) {
  if (attempt == Attempt::refused) {
    appLog("🚫 Backend refused " + table + "/" + entity.entityId + " for this account, kept queued: " + failure.text(),
           LogLevel::warning);
    report_.note({table, entity.entityId, entity.rowIds(), JobFate::refused, failure.text()});
    return {};
  }
  appLog("❌ Dropping " + table + "/" + entity.entityId + " (queue rows " + std::to_string(entity.newest.rowId) +
             "): the backend refused the row for good: " + failure.text(),
         LogLevel::error);
  report_.note({table, entity.entityId, entity.rowIds(), JobFate::dropped, failure.text()});
  return deleteQueueJobs(entity.rowIds());
}

// With newest row 9 and older rows 5 and 7, a complete send frees 9, 5, 7 and an incomplete one
// only 5, 7. The older jobs can go because the row just sent covers them. The result is empty when
// an incomplete entity has no older jobs.
std::vector<std::int64_t> SyncEngine::leavingRows(const Candidate& candidate) {
  // A file that did not upload keeps the newest job, so the next run sends the row again with it.
  std::vector<std::int64_t> rows;
  if (!candidate.payload.files.incomplete) rows.push_back(candidate.jobs.newest.rowId);
  for (const auto& job : candidate.jobs.older) rows.push_back(job.rowId);
  return rows;
}

// Runs only after the leaving rows are off the queue; it finishes the files and writes the report
// but deletes no jobs itself.
QCoro::Task<> SyncEngine::afterSent(const std::string& table, Candidate& candidate) {
  const EntityJobs& entity = candidate.jobs;
  co_await files_.finishSent(table, entity.entityId, candidate.payload.files);
  const auto leaving = leavingRows(candidate);
  if (candidate.payload.files.incomplete) {
    // One entity gets two notes here so the counts match the queue: with rows 9, 5, 7, one job
    // counts as incomplete and two as sent.
    report_.note({table, entity.entityId, {entity.newest.rowId}, JobFate::incomplete, "a file did not upload"});
    if (!leaving.empty()) report_.note({table, entity.entityId, leaving, JobFate::sent, {}});
  } else {
    report_.note({table, entity.entityId, leaving, JobFate::sent, {}});
  }
}

// Sends the range [lo, hi) and writes each row's fate into `state`. The return value is set only
// for a passing failure; an empty one can still mean that rows were refused, so callers must read
// `state.outcome`. The range must not be empty, since halving an empty one would never end.
QCoro::Task<std::optional<SyncFailure>> SyncEngine::sendSplitting(const RangeSender& send, SplitState& state,
                                                                  std::size_t lo, std::size_t hi) {
  const std::optional<SyncFailure> failed = co_await send(lo, hi);
  if (!failed) {
    for (std::size_t i = lo; i < hi; ++i) state.outcome[i] = Attempt::sent;
    co_return std::nullopt;
  }
  const SyncFailure failure = *failed;
  // A passing failure says nothing about single rows, so the whole range is retried later instead
  // of being split.
  if (classifySyncError(failure) != SyncErrorType::permanent) {
    for (std::size_t i = lo; i < hi; ++i) state.outcome[i] = Attempt::retry;
    co_return failure;
  }
  state.permanentSeen = true;
  // Down to one row, the refusal can be pinned on it. The failure is stored along with the outcome
  // because the caller dereferences it for `refused` and `dropped` rows.
  if (hi - lo == 1) {
    state.outcome[lo] = isPermissionRefusal(failure) ? Attempt::refused : Attempt::dropped;
    state.failure[lo] = failure;
    co_return std::nullopt;
  }
  // With 8 rows and row 5 bad, the ranges sent are 0-8, 0-4, 4-8, 4-6, 4-5, 5-6 and 6-8: seven
  // requests, seven rows sent and one settled.
  const std::size_t mid = lo + (hi - lo) / 2;
  // Once the left half hits a passing failure, the right half is marked for retry without being
  // sent. Rows of the left half that already went through stay `sent`.
  if (auto passing = co_await sendSplitting(send, state, lo, mid)) {
    for (std::size_t i = mid; i < hi; ++i) state.outcome[i] = Attempt::retry;
    co_return passing;
  }
  co_return co_await sendSplitting(send, state, mid, hi);
}

// Works through `list` until it is empty or the sizer is exhausted. `sizer` is required;
// `prebuilt` and `sentIds` may be null, in which case payloads are built here and no ids are
// collected. The pointed-to objects must outlive the coroutine.
QCoro::Task<VoidResult> SyncEngine::sendAdaptiveUpserts(std::string table, std::deque<EntityJobs> list,
                                                        BatchSizer* sizer,
                                                        const std::map<std::string, RemotePayload>* prebuilt,
                                                        std::vector<std::string>* sentIds) {
  while (!list.empty() && !sizer->exhausted()) {
    const std::size_t take = std::min<std::size_t>(static_cast<std::size_t>(sizer->size()), list.size());
    std::vector<Candidate> batch;
    for (std::size_t i = 0; i < take; ++i) {
      EntityJobs entity = std::move(list.front());
      list.pop_front();
      RemotePayload payload;
      if (prebuilt) {
        auto it = prebuilt->find(entity.entityId);
        if (it != prebuilt->end()) payload = it->second;
      } else {
        payload = co_await payloads_.buildRemotePayload(table, entity.entityId);
      }
      if (payload.kind == RemotePayload::Kind::row) {
        batch.push_back({std::move(entity), std::move(payload)});
        continue;
      }
      // Entities without a row are settled at once, so the batch can be smaller than `take`, or
      // empty, which the check below skips without telling the sizer.
      if (auto settled = settleUnbuilt(table, entity, payload); !settled) co_return settled;
    }
    if (batch.empty()) continue;

    SplitState state{std::vector<Attempt>(batch.size(), Attempt::pending),
                     std::vector<std::optional<SyncFailure>>(batch.size()), false};
    // A named local, because the coroutine it starts reaches its captures through the closure
    // while suspended. The rows are copied, not moved, since a split sends the same ones again.
    const RangeSender send = [this, &table, &batch](std::size_t lo,
                                                    std::size_t hi) -> QCoro::Task<std::optional<SyncFailure>> {
      Json rows = Json::array();
      for (std::size_t i = lo; i < hi; ++i) rows.push_back(batch[i].payload.row);
      auto sent = co_await remote_->upsert(table, std::move(rows), onConflictOf(table));
      if (sent) co_return std::nullopt;
      co_return sent.failure();
    };
    const auto passing = co_await sendSplitting(send, state, 0, batch.size());
    // The sent jobs leave the queue together, before any file is touched.
    std::vector<std::int64_t> leaving;
    for (std::size_t i = 0; i < batch.size(); ++i)
      if (state.outcome[i] == Attempt::sent)
        for (auto row : leavingRows(batch[i])) leaving.push_back(row);
    // If this delete fails, the sent rows stay queued and no note is written for the batch.
    if (auto removed = deleteQueueJobs(leaving); !removed) co_return removed;
    int sentCount = 0;
    std::vector<EntityJobs> retry;
    for (std::size_t i = 0; i < batch.size(); ++i) {
      switch (state.outcome[i]) {
        case Attempt::sent:
          ++sentCount;
          co_await afterSent(table, batch[i]);
          if (sentIds) sentIds->push_back(batch[i].jobs.entityId);
          break;
        case Attempt::dropped:
        case Attempt::refused:
          if (auto settled = settleRefusedOrDropped(table, batch[i].jobs, state.outcome[i], *state.failure[i]);
              !settled)
            co_return settled;
          break;
        // Only the jobs are kept; the payload is thrown away with the batch.
        case Attempt::pending:
        case Attempt::retry: retry.push_back(std::move(batch[i].jobs)); break;
      }
    }
    // Rows that failed for a passing reason go first again, rebuilt, in a smaller batch.
    for (auto it = retry.rbegin(); it != retry.rend(); ++it) list.push_front(std::move(*it));
    if (sentCount > 0) appLog("Batch of " + std::to_string(sentCount) + " items synced for " + table, LogLevel::info);
    // A permanent refusal without a passing failure leaves the sizer alone: it points to a bad
    // row, not to a batch of the wrong size.
    if (passing) {
      sizer->failedPassing();
      appLog("Batch sync failed (" + std::to_string(sizer->consecutiveFailures()) + "): " + passing->text(),
             LogLevel::warning);
    } else if (!state.permanentSeen) {
      sizer->succeeded();
    }
  }
  // Entities are left here only when the sizer gave up. Up to 4 are tried one by one, and a
  // failure of one does not stop the next; 5 or more are noted as failed and stay queued.
  if (list.empty()) co_return VoidResult{};
  if (list.size() < 5) {
    for (auto& entity : list) co_await upsertSingle(table, std::move(entity));
    co_return VoidResult{};
  }
  for (const auto& entity : list)
    report_.note({table, entity.entityId, entity.rowIds(), JobFate::failed, "three batches failed in a row"});
  co_return VoidResult{};
}

// Prepares a table's jobs for sending. The remote file state is fetched for all valid ids before
// any payload is built, and if that fails nothing is sent.
QCoro::Task<VoidResult> SyncEngine::upsertBatchAdaptive(std::string table, std::vector<PendingJob> jobs) {
  appLog("Executing adaptive UPSERT batch for " + table + " with " + std::to_string(jobs.size()) + " items.",
         LogLevel::debug);
  std::deque<EntityJobs> list;
  std::vector<std::string> ids;
  for (auto& entity : collapseByEntity(jobs)) {
    if (!isRecordKey(table, entity.entityId)) {
      appLog("⚠️ Queued " + table + " write with an invalid id kept aside: " + entity.entityId, LogLevel::warning);
      report_.note({table, entity.entityId, entity.rowIds(), JobFate::invalid, "id is not a record key"});
      continue;
    }
    // The id is copied before the entity is moved into the list.
    ids.push_back(entity.entityId);
    list.push_back(std::move(entity));
  }
  if (auto prefetched = co_await files_.prefetchRemoteFileState(table, ids); !prefetched) co_return prefetched;
  BatchSizer sizer(kUpsertBatchLimits);
  co_return co_await sendAdaptiveUpserts(std::move(table), std::move(list), &sizer, nullptr, nullptr);
}

// Sends one entity without splitting or retry. Errors are logged and end in false, not passed up;
// true means the row was sent and its leaving jobs are off the queue.
QCoro::Task<bool> SyncEngine::upsertSingle(std::string table, EntityJobs entity) {
  RemotePayload payload = co_await payloads_.buildRemotePayload(table, entity.entityId);
  if (payload.kind != RemotePayload::Kind::row) {
    if (payload.kind == RemotePayload::Kind::defer)
      appLog("❌ Individual sync failed for " + table + "/" + entity.entityId + ": " + payload.reason,
             LogLevel::error);
    if (auto settled = settleUnbuilt(table, entity, payload); !settled)
      appLog("❌ Individual sync failed for " + table + "/" + entity.entityId + ": " + settled.failure().message,
             LogLevel::error);
    co_return false;
  }
  Json rows = Json::array({payload.row});
  auto sent = co_await remote_->upsert(table, std::move(rows), onConflictOf(table));
  if (!sent) {
    const SyncFailure& failure = sent.failure();
    if (classifySyncError(failure) == SyncErrorType::permanent) {
      if (auto settled = settleRefusedOrDropped(table, entity,
                                                isPermissionRefusal(failure) ? Attempt::refused : Attempt::dropped,
                                                failure);
          !settled)
        appLog("❌ Individual sync failed for " + table + "/" + entity.entityId + ": " + settled.failure().message,
               LogLevel::error);
      co_return false;
    }
    appLog("❌ Individual sync failed for " + table + "/" + entity.entityId + ": " + failure.text(), LogLevel::error);
    // A passing failure leaves the queue rows in place for the next run.
    report_.note({table, entity.entityId, entity.rowIds(), JobFate::failed, failure.text()});
    co_return false;
  }
  Candidate candidate{std::move(entity), std::move(payload)};
  // Same order as in a batch: jobs leave the queue first, then the files are finished. If the
  // delete fails, the files are not finished and no note is written. `entity` is moved from by
  // now, so the id comes from `candidate`.
  if (auto removed = deleteQueueJobs(leavingRows(candidate)); !removed) {
    appLog("❌ Individual sync failed for " + table + "/" + candidate.jobs.entityId + ": " + removed.failure().message,
           LogLevel::error);
    co_return false;
  }
  co_await afterSent(table, candidate);
  appLog("✅ Individual sync for " + table + "/" + candidate.jobs.entityId + " succeeded", LogLevel::info);
  co_return true;
}

}  // namespace tenvora
