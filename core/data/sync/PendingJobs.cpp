/*
 * Reads the stored queue for two purposes: to list its jobs with the model type and id found in
 * the request URL, and to remove queued upserts whose record is gone locally. In the second case
 * doubt keeps the job: an unknown table or a failed lookup counts as existing, because removing a
 * job by mistake would lose a write.
 */
#include "core/data/queue/BackendTables.h"
#include "core/data/queue/QueueUrls.h"
#include "core/data/sync/SyncEngine.h"
#include "core/foundation/AppLog.h"

namespace tenvora {

Result<std::vector<PendingJob>> SyncEngine::loadPendingJobs() {
  auto rows = store_->queueRows();
  if (!rows) return rows.failure();
  std::vector<PendingJob> jobs;
  jobs.reserve(rows.value().size());
  for (const auto& row : rows.value()) {
    PendingJob job;
    job.rowId = row.id;
    job.request = requestFromRow(row);
    const EntityRef ref = entityRefFromRequest(job.request.url);
    job.modelType = ref.modelType;
    job.entityId = ref.entityId;
    job.method = row.requestMethod;
    jobs.push_back(std::move(job));
  }
  return jobs;
}

bool SyncEngine::existsLocally(const std::string& table, const std::string& entityId) {
  if (!backendTableByName(table)) return true;
  auto found = store_->exists(table, entityId);
  if (found) return found.value();
  appLog("Error verifying entity existence for " + table + "/" + entityId + ": " + found.failure().message,
         LogLevel::error);
  return true;
}

VoidResult SyncEngine::reconcileQueue() {
  appLog("🔄 Starting queue reconciliation with local DB state...", LogLevel::info);
  auto rows = store_->queueRows();
  if (!rows) return rows.failure();
  if (rows.value().empty()) {
    appLog("✅ Queue is empty. No reconciliation needed.", LogLevel::info);
    return {};
  }
  int validated = 0;
  int removed = 0;
  for (const auto& row : rows.value()) {
    const auto table = tableFromRestUrl(row.url);
    // Such a row stays queued and enters neither count, so the two totals can add up to less than
    // the queue length.
    if (!table) continue;
    // A delete is expected to have no local record, so its absence proves nothing and no lookup is
    // made.
    if (row.requestMethod != "POST" && row.requestMethod != "PATCH") {
      ++validated;
      continue;
    }
    const std::string entityId = entityRefFromRequest(row.url).entityId;
    if (existsLocally(*table, entityId)) {
      ++validated;
      continue;
    }
    appLog("⚠️ Found UPSERT queued for " + *table + "/" + entityId +
               " but entity no longer exists locally. Removing stale job from queue.",
           LogLevel::warning);
    // The loop runs over rows already read into memory, so removing one from the store does not
    // disturb it. A failed removal leaves that job queued and the next one is still tried.
    auto deleted = store_->deleteQueueRows({row.id});
    if (!deleted) {
      appLog("Error during single item reconciliation: " + deleted.failure().message, LogLevel::error);
      continue;
    }
    ++removed;
  }
  appLog("✅ Queue reconciliation complete: " + std::to_string(validated) + " jobs validated, " +
             std::to_string(removed) + " stale jobs removed.",
         LogLevel::info);
  return {};
}

}  // namespace tenvora
