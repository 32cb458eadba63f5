/*
 * Sets up the sync engine and provides the queue helpers its sending steps build on. Queued jobs
 * are collapsed to one entry per entity, and the row ids of an entry name what leaves the queue
 * together. The payload builder reads the same report and file state that the engine resets at the
 * start of a run.
 */
#include "core/data/sync/SyncEngine.h"

#include <QCoroTimer>

#include <unordered_map>

#include "core/data/models/ModelDictionary.h"
#include "core/data/sync/FileRefs.h"

namespace tenvora {

SyncPause realPause() {
  return [](std::chrono::milliseconds wait) -> QCoro::Task<> { co_await QCoro::sleepFor(wait); };
}

std::vector<std::int64_t> EntityJobs::rowIds() const {
  std::vector<std::int64_t> ids{newest.rowId};
  for (const auto& job : older) ids.push_back(job.rowId);
  return ids;
}

// Jobs with row ids 5 (A), 7 (B) and 9 (A) give A with newest 9 and older 5, then B with newest 7.
// Row ids are compared, so the result does not rely on the input being sorted.
std::vector<EntityJobs> collapseByEntity(const std::vector<PendingJob>& jobs) {
  std::vector<EntityJobs> out;
  std::unordered_map<std::string, std::size_t> at;
  for (const auto& job : jobs) {
    // The index is taken before the push, so it is the position the new entry will get.
    auto [it, inserted] = at.emplace(job.entityId, out.size());
    if (inserted) {
      out.push_back({job.entityId, job, {}});
      continue;
    }
    auto& entity = out[it->second];
    if (job.rowId > entity.newest.rowId) {
      entity.older.push_back(std::move(entity.newest));
      entity.newest = job;
    } else {
      entity.older.push_back(job);
    }
  }
  return out;
}

// The payload builder keeps references to the store, files_ and report_, so those members must
// stay declared before payloads_. Store and remote are dereferenced here and must be set; clock
// and pause have fallbacks.
SyncEngine::SyncEngine(SyncEngineDeps deps)
    : store_(std::move(deps.store)),
      remote_(std::move(deps.remote)),
      clock_(deps.clock ? std::move(deps.clock) : systemClock()),
      pause_(deps.pause ? std::move(deps.pause) : realPause()),
      jitter_(std::move(deps.jitter)),
      files_(*remote_, *store_, clock_, deps.picturesRoot.isEmpty() ? picturesRoot() : deps.picturesRoot),
      payloads_(*store_, files_, report_, clock_, pause_) {}

void SyncEngine::beginRun() {
  report_.clear();
  files_.beginRun();
}

// The report is left alone, so it can be read after the run until the next beginRun.
void SyncEngine::endRun() { files_.state().clear(); }

VoidResult SyncEngine::deleteQueueJobs(const std::vector<std::int64_t>& rowIds) {
  if (rowIds.empty()) return {};
  auto removed = store_->deleteQueueRows(rowIds);
  if (!removed) return removed.failure();
  return {};
}

std::string SyncEngine::onConflictOf(const std::string& table) const {
  const auto* adapter = remoteModelDictionary().byRemoteTable(table);
  // Empty when the table has no adapter or its adapter names no conflict column; the upsert then
  // merges on the key.
  return adapter && adapter->conflictColumn() ? *adapter->conflictColumn() : std::string();
}

}  // namespace tenvora
