#pragma once
#include <optional>
#include <string>

#include "core/foundation/Enums.h"

namespace tenvora {

// Who is working. Missing names and phone are empty texts.
struct UserEntity {
  std::string userId;
  std::string firstName;
  std::string lastName;
  std::string phone;
  std::optional<std::string> email;
  std::optional<UserRole> role;  // none only for records not read from a "users" row
  std::optional<std::string> createdBy;
  bool isBlocked = false;
  std::optional<std::string> blockedReason;
  std::optional<std::string> countryCode;

  // The owner of every record this user creates or reads: the landlord's own id, or the id of
  // the landlord who invited a manager or assistant (none when that link is missing).
  std::optional<std::string> ownerId() const {
    if (isLandlord()) return userId;
    return createdBy;
  }
  bool isLandlord() const { return role.value_or(UserRole::landlord) == UserRole::landlord; }

  bool operator==(const UserEntity&) const = default;
};

}  // namespace tenvora
