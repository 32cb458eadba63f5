#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "core/foundation/DateTime.h"

namespace tenvora {

// A grant that lets one team member see one property.
struct UserPropertyAccess {
  std::optional<std::int64_t> primaryKey{};
  std::string id{};          // required: userId + "_" + propertyId unless given otherwise
  std::string userId{};      // required
  std::string propertyId{};  // required
  std::optional<DateTime> updatedAt{};

  bool operator==(const UserPropertyAccess&) const = default;

  static std::string defaultId(const std::string& userId, const std::string& propertyId) {
    return userId + "_" + propertyId;
  }
  // The grant of `userId` to `propertyId`; without an id it gets defaultId.
  static UserPropertyAccess make(std::string userId, std::string propertyId, std::optional<std::string> id = {},
                                 std::optional<DateTime> updatedAt = {}) {
    UserPropertyAccess out;
    out.id = id ? std::move(*id) : defaultId(userId, propertyId);
    out.userId = std::move(userId);
    out.propertyId = std::move(propertyId);
    out.updatedAt = std::move(updatedAt);
    return out;
  }
};

}  // namespace tenvora
