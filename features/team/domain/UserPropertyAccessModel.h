#pragma once
#include <optional>
#include <string>

#include "core/data/models/UserPropertyAccess.h"
#include "core/foundation/DateTime.h"
#include "core/foundation/Json.h"
#include "core/foundation/Result.h"

namespace tenvora {

// One grant as the team screens see it: user `userId` may see property `propertyId`.
struct UserPropertyAccessModel {
  std::string id;  // userId + "_" + propertyId unless the backend gave another
  std::string userId;
  std::string propertyId;
  std::optional<DateTime> updatedAt;

  bool operator==(const UserPropertyAccessModel&) const = default;

  // A "user_property_access" row: "user_id" and "property_id" required, "id" and "updated_at" optional.
  static Result<UserPropertyAccessModel> fromJson(const Json& row);
  static UserPropertyAccessModel fromStored(const UserPropertyAccess& stored) {
    return {stored.id, stored.userId, stored.propertyId, stored.updatedAt};
  }
  UserPropertyAccess toStored() const {
    return UserPropertyAccess::make(userId, propertyId, id.empty() ? std::nullopt : std::optional<std::string>(id),
                                    updatedAt);
  }
};

}  // namespace tenvora
