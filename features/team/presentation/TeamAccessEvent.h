/*
 * Requests to TeamAccessBloc as plain comparable values: load one user's property ids, load the
 * team's grants, or change one pair of user and property. The bloc's onEvent selects by type
 * without a fallback, so a new alternative needs its own branch there.
 */
#pragma once
#include <string>
#include <variant>

namespace tenvora {

struct UserAccessRequested {
  std::string userId;
  bool operator==(const UserAccessRequested&) const = default;
};
struct TeamAccessGrantsRequested {
  bool operator==(const TeamAccessGrantsRequested&) const = default;
};
struct PropertyAccessGrantRequested {
  std::string userId;
  std::string propertyId;
  bool operator==(const PropertyAccessGrantRequested&) const = default;
};
struct PropertyAccessRevokeRequested {
  std::string userId;
  std::string propertyId;
  bool operator==(const PropertyAccessRevokeRequested&) const = default;
};

using TeamAccessEvent =
    std::variant<UserAccessRequested, TeamAccessGrantsRequested, PropertyAccessGrantRequested, PropertyAccessRevokeRequested>;

}  // namespace tenvora
