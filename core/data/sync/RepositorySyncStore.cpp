/*
 * Answers the sync's store calls from one DataRepository: its records, its write queue and its
 * notes on the files of deleted records. Exceptions thrown by the queue and the file notes are
 * caught here and returned as cache failures. The file notes go through a fixed sequence: noted
 * before a delete is sent, made due when the delete has gone through, then forgotten or kept for
 * another try. Notes whose delete is no longer queued and never became due are dropped separately.
 */
#include "core/data/sync/RepositorySyncStore.h"

#include "core/data/models/ModelDictionary.h"
#include "core/data/queue/BackendTables.h"
#include "core/data/queue/QueueUrls.h"

namespace tenvora {

// None covers both a missing row and a table that the backend tables or the local dictionary do
// not know. A failed read or conversion comes back as a failure instead, because a caller that
// takes none to mean a gone record would drop its queued jobs.
Result<std::optional<StoredRecord>> RepositorySyncStore::record(const std::string& table, const std::string& id) {
  const auto* known = backendTableByName(table);
  if (!known) return std::optional<StoredRecord>();
  const auto* adapter = localModelDictionary().byRemoteTable(table);
  if (!adapter) return std::optional<StoredRecord>();
  // The key column comes from the backend table's description, so tables with differently named
  // keys share this look-up.
  auto rows = repository_->selectRows(adapter->localTable(), {Condition::eq(std::string(known->keyColumn), id)});
  if (!rows) return rows.failure();
  if (rows.value().empty()) return std::optional<StoredRecord>();
  auto record = adapter->fromLocalAny(rows.value().front());
  if (!record) return record.failure();
  return std::optional<StoredRecord>(std::move(record).value());
}

Result<bool> RepositorySyncStore::exists(const std::string& table, const std::string& id) {
  return repository_->checkExistsLocally(table, id);
}

VoidResult RepositorySyncStore::writeLocalOnly(const StoredRecord& record) {
  // StoredRecord is a variant; the generic lambda is instantiated for each model type, so the
  // repository's upsert gets the concrete record. Only success or failure is passed on.
  return std::visit(
      [this](const auto& r) -> VoidResult {
        auto written = repository_->upsertLocalOnly(r);
        if (!written) return written.failure();
        return {};
      },
      record);
}

Result<std::vector<QueueRow>> RepositorySyncStore::queueRows() {
  try {
    return repository_->queueRowsOfSignedInUser();
  } catch (const std::exception& e) {
    return Failure::cache(std::string("queue read failed: ") + e.what());
  }
}

Result<int> RepositorySyncStore::deleteQueueRows(const std::vector<std::int64_t>& rowIds) {
  try {
    return repository_->queue().deleteQueueRows(rowIds);
  } catch (const std::exception& e) {
    return Failure::cache(std::string("queue write failed: ") + e.what());
  }
}

VoidResult RepositorySyncStore::noteFilesOfDeleted(const std::string& table, const std::string& id,
                                                   const std::vector<std::string>& urls) {
  const auto user = repository_->currentUserId();
  // A note belongs to an account, so without one this fails instead of storing a note that
  // dueFilesOfDeleted could not find.
  if (!user) return Failure::auth("nobody is signed in");
  try {
    repository_->deletedFiles().note(table, id, urls, user);
    return {};
  } catch (const std::exception& e) {
    return Failure::cache(std::string("queue write failed: ") + e.what());
  }
}

Result<int> RepositorySyncStore::settleDeletes(const std::vector<std::int64_t>& rowIds, const std::string& table,
                                               const std::vector<std::string>& ids) {
  try {
    auto& db = repository_->queue().database();
    auto tx = db.transaction();
    // Both changes must commit together. Files due while their delete is still queued could be
    // removed from storage under a record that still exists; jobs gone without due files would
    // leave those files behind.
    repository_->deletedFiles().markDue(table, ids);
    const int removed = repository_->queue().deleteQueueRows(rowIds);
    tx.commit();
    return removed;
  } catch (const std::exception& e) {
    return Failure::cache(std::string("queue write failed: ") + e.what());
  }
}

Result<std::vector<DeletedRecordFile>> RepositorySyncStore::dueFilesOfDeleted() {
  const auto user = repository_->currentUserId();
  // With nobody signed in there is nothing to clean up, which is an empty answer and not a
  // failure.
  if (!user) return std::vector<DeletedRecordFile>{};
  try {
    return repository_->deletedFiles().due(*user);
  } catch (const std::exception& e) {
    return Failure::cache(std::string("queue read failed: ") + e.what());
  }
}

Result<int> RepositorySyncStore::forgetFilesOfUnsentDeletes() {
  const auto user = repository_->currentUserId();
  if (!user) return 0;
  try {
    if (!repository_->deletedFiles().anyWaiting(*user)) return 0;  // the usual case: no queue read
    // A delete that is still queued keeps its files waiting; any other not yet due file lost its delete.
    std::set<std::pair<std::string, std::string>> queued;
    // Collects the table and id of each queued delete from its URL. A delete on "tenants" filtered
    // to key "t1" yields the pair ("tenants", "t1"), and files noted for that pair keep waiting.
    // The table is part of the pair because the notes are kept per table and id.
    for (const auto& row : repository_->queueRowsOfSignedInUser()) {
      // A queued upsert of the same record does not keep its files waiting: only a delete can
      // still make them due.
      if (row.requestMethod != "DELETE") continue;
      const auto table = tableFromRestUrl(row.url);
      const auto* known = table ? backendTableByName(*table) : nullptr;
      if (!known) continue;
      if (auto id = eqFilterValue(row.url, known->keyColumn)) queued.emplace(*table, *id);
    }
    return repository_->deletedFiles().forgetUnsent(*user, queued);
  } catch (const std::exception& e) {
    return Failure::cache(std::string("queue write failed: ") + e.what());
  }
}

VoidResult RepositorySyncStore::settleFilesOfDeleted(const std::vector<std::int64_t>& removed,
                                                     const std::vector<std::int64_t>& kept) {
  try {
    repository_->deletedFiles().forget(removed);
    repository_->deletedFiles().retryLater(kept);
    return {};
  } catch (const std::exception& e) {
    return Failure::cache(std::string("queue write failed: ") + e.what());
  }
}

}  // namespace tenvora
