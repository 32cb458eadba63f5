/*
 * Ties each stored model type to its ModelType value, at compile time from the type and at run
 * time from a variant. The two modelTypeOf overloads agree as long as the enumerators, the
 * variant's alternatives and the branch chain name the same models.
 */
#pragma once
#include <variant>

#include "core/data/models/Agreement.h"
#include "core/data/models/Contract.h"
#include "core/data/models/Payment.h"
#include "core/data/models/Property.h"
#include "core/data/models/PropertyLog.h"
#include "core/data/models/StoredModel.h"
#include "core/data/models/SummaryCount.h"
#include "core/data/models/SummaryCountTotal.h"
#include "core/data/models/Tenant.h"
#include "core/data/models/UserPropertyAccess.h"

namespace tenvora {

// Any stored record; the alternatives follow ModelType's order, so index() is the model type.
using StoredRecord = std::variant<Agreement, Contract, Payment, Property, PropertyLog, SummaryCount, SummaryCountTotal,
                                  Tenant, UserPropertyAccess>;

template <class T>
constexpr ModelType modelTypeOf() {
  if constexpr (std::is_same_v<T, Agreement>) return ModelType::Agreement;
  else if constexpr (std::is_same_v<T, Contract>) return ModelType::Contract;
  else if constexpr (std::is_same_v<T, Payment>) return ModelType::Payment;
  else if constexpr (std::is_same_v<T, Property>) return ModelType::Property;
  else if constexpr (std::is_same_v<T, PropertyLog>) return ModelType::PropertyLog;
  else if constexpr (std::is_same_v<T, SummaryCount>) return ModelType::SummaryCount;
  else if constexpr (std::is_same_v<T, SummaryCountTotal>) return ModelType::SummaryCountTotal;
  else if constexpr (std::is_same_v<T, Tenant>) return ModelType::Tenant;
  else {
    // The condition depends on T, so it is checked when this last branch is instantiated: a type
    // outside the nine stops the build here instead of passing as UserPropertyAccess.
    static_assert(std::is_same_v<T, UserPropertyAccess>, "not a stored model");
    return ModelType::UserPropertyAccess;
  }
}

// A PropertyLog has index 4, the fifth enumerator counted from 0.
inline ModelType modelTypeOf(const StoredRecord& record) { return static_cast<ModelType>(record.index()); }

}  // namespace tenvora
