#pragma once
#include <array>
#include <memory>
#include <string_view>

#include "core/data/models/Adapters.h"

namespace tenvora {

// The adapters of the nine stored models, one object each, in the order Agreement, Contract, Payment, Property,
// PropertyLog, SummaryCount, SummaryCountTotal, Tenant, UserPropertyAccess.
class ModelDictionary {
 public:
  ModelDictionary();
  ModelDictionary(const ModelDictionary&) = delete;
  ModelDictionary& operator=(const ModelDictionary&) = delete;

  template <class T>
  const ModelAdapter<T>& adapter() const {
    return static_cast<const ModelAdapter<T>&>(*adapters_[static_cast<size_t>(modelTypeOf<T>())]);
  }
  const StoredModelAdapter& adapter(ModelType type) const { return *adapters_[static_cast<size_t>(type)]; }
  const StoredModelAdapter& adapterOf(const StoredRecord& record) const { return adapter(modelTypeOf(record)); }
  // By table name ("Contract" / "lease_contracts"); none for a table that is not a stored model's.
  const StoredModelAdapter* byLocalTable(std::string_view table) const;
  const StoredModelAdapter* byRemoteTable(std::string_view table) const;

  static constexpr size_t size() { return kCount; }
  const StoredModelAdapter& at(size_t index) const { return *adapters_.at(index); }

 private:
  static constexpr size_t kCount = 9;
  std::array<std::unique_ptr<StoredModelAdapter>, kCount> adapters_;
};

// The process-wide dictionaries of the local store and of the backend side; each is built on first use and lives
// for the whole process.
const ModelDictionary& localModelDictionary();
const ModelDictionary& remoteModelDictionary();

}  // namespace tenvora
