/*
 * Wraps one sync store in another of the same interface: each override passes its arguments on
 * unchanged and returns the inner store's result, failures included, and nothing is kept between
 * calls. A subclass's override is seen only by callers that go through the wrapper; calls the
 * inner store makes on itself do not come back through it.
 */
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/data/sync/SyncPorts.h"

namespace tenvora::test {

// A sync store that hands every call to `inner`; a test double overrides only the calls it watches or breaks.
class ForwardingSyncStore : public SyncStore {
 public:
  // Needs a non-null store, since each call dereferences it without a check.
  explicit ForwardingSyncStore(std::shared_ptr<SyncStore> inner) : inner_(std::move(inner)) {}
  Result<std::optional<StoredRecord>> record(const std::string& t, const std::string& id) override {
    return inner_->record(t, id);
  }
  Result<bool> exists(const std::string& t, const std::string& id) override { return inner_->exists(t, id); }
  VoidResult writeLocalOnly(const StoredRecord& r) override { return inner_->writeLocalOnly(r); }
  Result<std::vector<QueueRow>> queueRows() override { return inner_->queueRows(); }
  Result<int> deleteQueueRows(const std::vector<std::int64_t>& ids) override { return inner_->deleteQueueRows(ids); }
  VoidResult noteFilesOfDeleted(const std::string& t, const std::string& id,
                                const std::vector<std::string>& urls) override {
    return inner_->noteFilesOfDeleted(t, id, urls);
  }
  Result<int> settleDeletes(const std::vector<std::int64_t>& rowIds, const std::string& t,
                            const std::vector<std::string>& ids) override {
    return inner_->settleDeletes(rowIds, t, ids);
  }
  Result<std::vector<DeletedRecordFile>> dueFilesOfDeleted() override { return inner_->dueFilesOfDeleted(); }
  Result<int> forgetFilesOfUnsentDeletes() override { return inner_->forgetFilesOfUnsentDeletes(); }
  VoidResult settleFilesOfDeleted(const std::vector<std::int64_t>& removed,
                                  const std::vector<std::int64_t>& kept) override {
    return inner_->settleFilesOfDeleted(removed, kept);
  }

 private:
  // Private, so a subclass that watches a call passes it on through this class's own method.
  // Shared, so a test can keep a pointer to the same store.
  std::shared_ptr<SyncStore> inner_;
};

}  // namespace tenvora::test
