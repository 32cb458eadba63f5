#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "core/foundation/DateTime.h"

namespace tenvora {

// A tenant of the owner; `propertyId` is the unit occupied now, absent while unassigned.
struct Tenant {
  std::optional<std::int64_t> primaryKey{};
  std::optional<std::string> tenantId{};
  std::optional<std::string> userId{};  // owner id
  std::string tenantFirstName{};        // required
  std::optional<std::string> tenantLastName{};
  std::optional<std::string> businessName{};
  std::optional<std::string> tenantPhone{};
  std::optional<std::string> tenantPictureUrl{};
  std::optional<std::string> tenantIdUrl{};
  std::optional<std::string> propertyId{};
  std::optional<std::string> createdBy{};
  std::optional<DateTime> updatedAt{};

  bool operator==(const Tenant&) const = default;
};

}  // namespace tenvora
