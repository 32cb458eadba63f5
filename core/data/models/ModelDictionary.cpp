/*
 * Builds one adapter per stored model, finds adapters by exact table name, and provides two
 * separate dictionaries created on first use.
 */
#include "core/data/models/ModelDictionary.h"

namespace tenvora {

// The order must follow the numeric values of ModelType: adapter() indexes by that value and
// downcasts with static_cast, so a misplaced entry would be used as the wrong type unnoticed.
ModelDictionary::ModelDictionary()
    : adapters_{std::make_unique<AgreementAdapter>(),    std::make_unique<ContractAdapter>(),
                std::make_unique<PaymentAdapter>(),      std::make_unique<PropertyAdapter>(),
                std::make_unique<PropertyLogAdapter>(),  std::make_unique<SummaryCountAdapter>(),
                std::make_unique<SummaryCountTotalAdapter>(), std::make_unique<TenantAdapter>(),
                std::make_unique<UserPropertyAccessAdapter>()} {}

const StoredModelAdapter* ModelDictionary::byLocalTable(std::string_view table) const {
  for (const auto& a : adapters_)
    if (a->localTable() == table) return a.get();
  return nullptr;
}

const StoredModelAdapter* ModelDictionary::byRemoteTable(std::string_view table) const {
  for (const auto& a : adapters_)
    if (a->remoteTable() == table) return a.get();
  return nullptr;
}

const ModelDictionary& localModelDictionary() {
  // Initialised once, even when threads race on the first call.
  static const ModelDictionary dictionary;
  return dictionary;
}

const ModelDictionary& remoteModelDictionary() {
  static const ModelDictionary dictionary;
  return dictionary;
}

}  // namespace tenvora
