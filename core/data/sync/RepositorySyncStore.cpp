#include "core/data/sync/RepositorySyncStore.h"

#include "core/data/models/ModelDictionary.h"
#include "core/data/queue/BackendTables.h"

namespace tenvora {

Result<std::optional<StoredRecord>> RepositorySyncStore::record(const std::string& table, const std::string& id) {
  const auto* known = backendTableByName(table);
  if (!known) return std::optional<StoredRecord>();
  const auto* adapter = localModelDictionary().byRemoteTable(table);
  if (!adapter) return std::optional<StoredRecord>();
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

}  // namespace tenvora
