/*
 * Turns the findings of an integrity check into changes of the queue: a record the backend lacks
 * is written again through the repository, a delete that no longer fits is taken out of the queue,
 * and an orphan is only logged. The delete path finds its rows through an index of the queue,
 * built on first use and kept in index_. While checking_ is set the index stays for the issues
 * that follow; otherwise it is dropped after use, so that a later call reads the queue afresh.
 */
#include "core/data/models/Agreement.h"
#include "core/data/models/Contract.h"
#include "core/data/models/Payment.h"
#include "core/data/models/Property.h"
#include "core/data/models/Tenant.h"
#include "core/data/queue/BackendTables.h"
#include "core/data/queue/QueueUrls.h"
#include "core/data/sync/IntegrityCheck.h"
#include "core/foundation/AppLog.h"

namespace tenvora {

QCoro::Task<> IntegrityCheck::repairIntegrityIssues(std::vector<IntegrityIssue> issues) {
  int repaired = 0;
  for (const auto& issue : issues) {
    VoidResult done;
    switch (issue.type) {
      case IntegrityIssueType::missingFromRemote:
        done = co_await requeueEntity(issue.modelType, issue.entityId);
        if (done) appLog("🔧 Repaired: " + issue.description, LogLevel::info);
        break;
      case IntegrityIssueType::orphanedChild:
        appLog("⚠️ Cannot auto-repair orphaned child: " + issue.description, LogLevel::warning);
        // Skips both the failure test and the counter: two repaired issues and one orphan are
        // logged as "2 of 3".
        continue;
      case IntegrityIssueType::queueMismatch: done = removeStaleDeletes(issue.modelType, issue.entityId); break;
    }
    if (!done) {
      appLog("❌ Failed to repair issue " + issue.entityId + ": " + done.failure().message, LogLevel::error);
      continue;
    }
    ++repaired;
  }
  if (!checking_) index_.reset();
  appLog("✅ Repaired " + std::to_string(repaired) + " of " + std::to_string(issues.size()) + " issues",
         LogLevel::info);
}

namespace {
template <class T>
QCoro::Task<VoidResult> requeueOne(DataRepository& repository, const char* keyField, const std::string& id) {
  auto found = repository.get<T>({Condition::eq(keyField, id)});
  if (!found) co_return found.failure();
  // A record that has gone locally since the check leaves nothing to send, which counts as
  // success.
  if (found.value().empty()) co_return VoidResult{};
  // Writing the unchanged local record through the repository is what puts it in the queue again.
  auto written = co_await repository.upsert<T>(found.value().front());
  if (!written) co_return written.failure();
  co_return VoidResult{};
}
}  // namespace

QCoro::Task<VoidResult> IntegrityCheck::requeueEntity(std::string modelType, std::string entityId) {
  if (modelType == "Property") co_return co_await requeueOne<Property>(*repository_, "propertyId", entityId);
  if (modelType == "Tenant") co_return co_await requeueOne<Tenant>(*repository_, "tenantId", entityId);
  if (modelType == "Contract") co_return co_await requeueOne<Contract>(*repository_, "contractId", entityId);
  if (modelType == "Agreement") co_return co_await requeueOne<Agreement>(*repository_, "agreementId", entityId);
  if (modelType == "Payment") co_return co_await requeueOne<Payment>(*repository_, "paymentId", entityId);
  co_return VoidResult{};
}

Result<IntegrityCheck::QueueIndex> IntegrityCheck::buildQueueIndex() {
  auto rows = store_->queueRows();
  if (!rows) return rows.failure();
  QueueIndex index;
  for (const auto& row : rows.value()) {
    const auto table = tableFromRestUrl(row.url);
    // A row is indexed only when its URL yields both a table and a primary key value.
    if (!table) continue;
    const auto id = eqFilterValue(row.url, primaryKeyColumnFor(*table));
    if (!id) continue;
    // Deletes keep their row ids because those rows may be removed later: DELETE rows 4 and 9 of
    // one record share a key with {4, 9}. For upserts the presence of the key is enough.
    if (row.requestMethod == "DELETE") index.deletes[{*table, *id}].push_back(row.id);
    else if (row.requestMethod == "POST" || row.requestMethod == "PATCH") index.upserts.insert({*table, *id});
  }
  return index;
}

VoidResult IntegrityCheck::ensureQueueIndex() {
  if (index_) return {};
  auto built = buildQueueIndex();
  if (!built) return built.failure();
  index_ = std::move(built).value();
  return {};
}

VoidResult IntegrityCheck::removeStaleDeletes(const std::string& modelType, const std::string& entityId) {
  const auto* table = backendTableByModel(modelType);
  if (!table) return {};
  if (auto indexed = ensureQueueIndex(); !indexed) return indexed.failure();
  auto& deletes = index_->deletes;
  auto it = deletes.find({std::string(table->table), entityId});
  std::vector<std::int64_t> rows;
  if (it != deletes.end()) {
    // Taking the entry out of the index means a second issue for the same record in this run finds
    // no rows and returns at once.
    rows = std::move(it->second);
    deletes.erase(it);
  }
  // The ids were moved to `rows` before this, since the reset destroys the map that `deletes` and
  // `it` refer to.
  if (!checking_) index_.reset();
  if (rows.empty()) return {};
  auto removed = store_->deleteQueueRows(rows);
  if (!removed) return removed.failure();
  for (std::size_t i = 0; i < rows.size(); ++i)
    appLog("🗑️ Removed stale DELETE for " + modelType + "/" + entityId, LogLevel::info);
  return {};
}

}  // namespace tenvora
