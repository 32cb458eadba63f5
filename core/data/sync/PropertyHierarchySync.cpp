/*
 * Sends queued property writes so that the tree on the backend stays whole: upserts go parents
 * first, in passes, and deletes go children first. For upserts the jobs are grouped by property,
 * their file state is read, the rows are built, and each pass then sends those whose parent is
 * known to be on the backend. Deletes take the tree from the backend and sort by it. Properties
 * that are not sent are noted in report_, which later passes consult to hold back children.
 */
#include <unordered_map>
#include <unordered_set>

#include "core/data/sync/ChildrenFirstOrder.h"
#include "core/data/sync/InListChunks.h"
#include "core/data/sync/SyncEngine.h"
#include "core/foundation/AppLog.h"
#include "core/foundation/Uuid.h"

namespace tenvora {

namespace {

// Gives an empty string for a missing, null or non-text parent_id, which the passes read as "has
// no parent".
std::string parentOf(const Json& row) {
  auto it = row.find("parent_id");
  return it != row.end() && it->is_string() ? it->get<std::string>() : std::string();
}

std::string text(const Json& row, const char* column) {
  auto it = row.find(column);
  return it != row.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

QCoro::Task<VoidResult> SyncEngine::upsertPropertiesHierarchically(std::vector<PendingJob> jobs) {
  const std::string table = "properties";
  appLog("Executing hierarchical UPSERT for properties with " + std::to_string(jobs.size()) + " items.",
         LogLevel::debug);
  std::vector<EntityJobs> kept;
  std::vector<std::string> ids;
  for (auto& entity : collapseByEntity(jobs)) {
    if (!isUuid(entity.entityId)) {
      appLog("⚠️ Queued properties write with an invalid id kept aside: " + entity.entityId, LogLevel::warning);
      report_.note({table, entity.entityId, entity.rowIds(), JobFate::invalid, "id is not a UUID"});
      continue;
    }
    // Only ids that passed the UUID test reach the file state read below.
    ids.push_back(entity.entityId);
    kept.push_back(std::move(entity));
  }
  // Has to come before the rows are built, because it loads the state for the whole set at once. A
  // failure ends the upsert before any property is sent.
  if (auto prefetched = co_await files_.prefetchRemoteFileState(table, ids); !prefetched) co_return prefetched;
  appLog("✅ Prefetched file state for " + std::to_string(ids.size()) + " properties", LogLevel::info);

  // Every row is built once, before the passes.
  std::map<std::string, RemotePayload> rows;
  std::vector<EntityJobs> pending;
  std::unordered_set<std::string> parentIds;
  for (auto& entity : kept) {
    RemotePayload payload = co_await payloads_.buildRemotePayload(table, entity.entityId);
    if (payload.kind != RemotePayload::Kind::row) {
      if (payload.kind == RemotePayload::Kind::gone)
        appLog("⚠️ Local property model not found for " + entity.entityId + ", removing from queue",
               LogLevel::warning);
      // Without a row the property takes no part in the passes; a failure to settle it ends the
      // whole upsert.
      if (auto settled = settleUnbuilt(table, entity, payload); !settled) co_return settled;
      continue;
    }
    // A set, so a parent shared by many children is asked for once.
    if (const std::string parent = parentOf(payload.row); !parent.empty()) parentIds.insert(parent);
    appLog("✅ Prepared payload for property " + entity.entityId, LogLevel::debug);
    rows.emplace(entity.entityId, std::move(payload));
    pending.push_back(std::move(entity));
  }
  if (pending.empty()) {
    appLog("No valid local property models found for hierarchical sync", LogLevel::warning);
    co_return VoidResult{};
  }

  // Parents already on the backend.
  std::unordered_set<std::string> known;
  std::vector<std::string> parents(parentIds.begin(), parentIds.end());
  for (auto& chunk : inListChunks(parents)) {
    auto found = co_await remote_->selectIn(table, "property_id", "property_id", std::move(chunk));
    if (!found) {
      appLog("Could not pre-fetch parent statuses: " + found.failure().text(), LogLevel::warning);
      // Dropping the chunks already read as well treats the parents as unknown. A child whose
      // parent is not sent in this run then waits through the passes and is tried on its own at
      // the end.
      known.clear();
      break;
    }
    for (const auto& row : found.value()) known.insert(text(row, "property_id"));
  }

  // One sizer serves all the passes, so what it has adapted to in one carries over into the next.
  BatchSizer sizer(kUpsertBatchLimits);
  // Each pass handles one level of the tree: with A the parent of B and B the parent of C, and
  // none of them on the backend, pass 1 sends A, pass 2 B and pass 3 C. `known` grows only after
  // sending, so B cannot go out in the same pass as A.
  for (int pass = 1; !pending.empty(); ++pass) {
    std::deque<EntityJobs> ready;
    std::vector<EntityJobs> waiting;
    for (auto& entity : pending) {
      const std::string parent = parentOf(rows.at(entity.entityId).row);
      if (parent.empty() || known.count(parent)) {
        ready.push_back(std::move(entity));
      } else if (report_.heldBack(table, parent)) {
        // Its parent did not reach the backend in this run: sending it now could only fail on the parent.
        appLog("⏸️ Deferring Property/" + entity.entityId + ": parent " + parent + " is not on the backend yet",
               LogLevel::info);
        report_.note({table, entity.entityId, entity.rowIds(), JobFate::deferred, "parent " + parent + " held back"});
      } else {
        waiting.push_back(std::move(entity));
      }
    }
    pending = std::move(waiting);
    // Going on only when something was ready makes `pending` shrink with each further pass, so the
    // loop ends even when two properties name each other as parent. Those left over are handled
    // after it.
    if (ready.empty()) break;
    // Taken now because `ready` is moved into the send below.
    const std::size_t count = ready.size();
    appLog("Pass " + std::to_string(pass) + ": Syncing " + std::to_string(count) + " properties...", LogLevel::debug);
    std::vector<std::string> sent;
    if (auto done = co_await sendAdaptiveUpserts(table, std::move(ready), &sizer, &rows, &sent); !done)
      co_return done;
    // Only ids reported as sent count as known. If 2 of 3 go through, the children of the third do
    // not become ready in the next pass.
    known.insert(sent.begin(), sent.end());
    if (sent.size() == count)
      appLog("✅ Pass " + std::to_string(pass) + " successful (" + std::to_string(count) + " properties)",
             LogLevel::info);
    else
      appLog("❌ Pass " + std::to_string(pass) + ": " + std::to_string(sent.size()) + " of " + std::to_string(count) +
                 " properties sent; the children of the others wait",
             LogLevel::warning);
  }
  if (!pending.empty()) {
    appLog("⚠️ Circular dependency or missing parent detected. Processing remaining " +
               std::to_string(pending.size()) + " items individually.",
           LogLevel::warning);
    for (auto& entity : pending) co_await upsertSingle(table, std::move(entity));
  }
  co_return VoidResult{};
}

}  // namespace tenvora

namespace tenvora {

QCoro::Task<VoidResult> SyncEngine::deletePropertiesHierarchically(std::vector<PendingJob> jobs) {
  const std::string table = "properties";
  appLog("Executing adaptive hierarchical DELETE for properties with " + std::to_string(jobs.size()) + " items.",
         LogLevel::debug);
  std::deque<DeleteItem> items = deleteItems(table, jobs);
  if (items.empty()) co_return VoidResult{};

  std::vector<std::string> ids;
  for (const auto& item : items) ids.push_back(item.id);
  ParentMap parentOfId;
  for (auto& chunk : inListChunks(ids)) {
    auto rows = co_await remote_->selectIn(table, "property_id,parent_id", "property_id", std::move(chunk));
    if (!rows) {
      appLog("❌ Hierarchical DELETE failed: " + rows.failure().text(), LogLevel::error);
      // Without the tree the order is unknown, so nothing is deleted, not even the items of chunks
      // already read. Each item is noted as failed, yet the call returns success and its caller
      // can go on.
      for (const auto& item : items)
        report_.note({table, item.id, item.rowIds, JobFate::failed, "the backend tree could not be read"});
      co_return VoidResult{};
    }
    for (const auto& row : rows.value()) {
      const std::string id = text(row, "property_id");
      const std::string parent = text(row, "parent_id");
      // A property without a parent gets no entry.
      if (!id.empty() && !parent.empty()) parentOfId[id] = parent;
    }
  }
  std::unordered_map<std::string, DeleteItem> byId;
  for (auto& item : items) byId.emplace(item.id, std::move(item));
  std::deque<DeleteItem> ordered;
  // For A as the parent of B this gives B, then A. The order must hold just the ids passed in,
  // once each: at() throws on a foreign id, and a repeated one would find an item already moved
  // away.
  for (const auto& id : orderChildrenFirst(ids, parentOfId)) ordered.push_back(std::move(byId.at(id)));
  co_return co_await sendAdaptiveDeletes(table, std::move(ordered), kPropertyDeleteBatchLimits, true);
}

}  // namespace tenvora
