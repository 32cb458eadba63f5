/*
 * Implements the sync's store interface on top of a DataRepository, so the engine depends on the
 * interface and not on the repository. Apart from the repository pointer it holds no state, so
 * each answer reflects the local data at the time of the call.
 */
#pragma once
#include <memory>

#include "core/data/repository/DataRepository.h"
#include "core/data/sync/SyncPorts.h"

namespace tenvora {

// The sync's view of the device over the DataRepository: records by key, local-only writes, and the queue rows
// of the signed-in account.
class RepositorySyncStore final : public SyncStore {
 public:
  explicit RepositorySyncStore(std::shared_ptr<DataRepository> repository) : repository_(std::move(repository)) {}

  Result<std::optional<StoredRecord>> record(const std::string& table, const std::string& id) override;
  Result<bool> exists(const std::string& table, const std::string& id) override;
  VoidResult writeLocalOnly(const StoredRecord& record) override;
  Result<std::vector<QueueRow>> queueRows() override;
  Result<int> deleteQueueRows(const std::vector<std::int64_t>& rowIds) override;
  // Call this before the delete is sent: settleDeletes only marks files that are already noted.
  VoidResult noteFilesOfDeleted(const std::string& table, const std::string& id,
                                const std::vector<std::string>& urls) override;
  Result<int> settleDeletes(const std::vector<std::int64_t>& rowIds, const std::string& table,
                            const std::vector<std::string>& ids) override;
  Result<std::vector<DeletedRecordFile>> dueFilesOfDeleted() override;
  Result<int> forgetFilesOfUnsentDeletes() override;
  VoidResult settleFilesOfDeleted(const std::vector<std::int64_t>& removed,
                                  const std::vector<std::int64_t>& kept) override;

 private:
  // Shared ownership keeps the repository alive as long as this store. It is dereferenced without
  // a check, so it must not be null.
  std::shared_ptr<DataRepository> repository_;
};

}  // namespace tenvora
