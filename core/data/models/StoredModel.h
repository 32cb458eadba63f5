#pragma once
#include <concepts>
#include <cstdint>
#include <optional>

#include "core/foundation/EnumNames.h"

namespace tenvora {

// The nine record types kept locally and mirrored to the backend, in the dictionary's order.
TENVORA_ENUM(ModelType, Agreement, Contract, Payment, Property, PropertyLog, SummaryCount, SummaryCountTotal, Tenant,
             UserPropertyAccess)

// Every stored model carries `primaryKey`, its row key in the local table (column `_local_id`): filled only when the
// record is read from a local row, never sent to the backend. It is the first member of each model (rather than a
// base class) so records can be built with designated initializers.
template <class T>
concept StoredModel = requires(T t) {
  { t.primaryKey } -> std::same_as<std::optional<std::int64_t>&>;
};

}  // namespace tenvora
