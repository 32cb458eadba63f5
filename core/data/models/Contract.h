#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "core/foundation/DateTime.h"
#include "core/foundation/Enums.h"

namespace tenvora {

// A lease of one property to one tenant; open while `contractEndedOn` is absent.
struct Contract {
  std::optional<std::int64_t> primaryKey{};
  std::optional<std::string> contractId{};
  std::optional<std::string> userId{};  // owner id
  std::optional<std::string> tenantId{};
  std::optional<std::string> propertyId{};
  std::optional<PropertyType> propertyType{};
  std::optional<DateTime> contractStartDate{};
  std::optional<bool> isDurationPreferred{};  // term entered as months (true) or as an end date (false)
  std::optional<DateTime> contractEndDate{};
  std::optional<DateTime> contractEndedOn{};
  std::optional<std::string> createdBy{};
  std::optional<DateTime> updatedAt{};
  std::optional<std::string> governmentContractUrl{};

  bool operator==(const Contract&) const = default;
};

}  // namespace tenvora
