/*
 * Requests to TeamMembersBloc as comparable values: reload the list, invite someone, or remove a
 * member by id. The bloc itself also adds LoadTeamMembers after a successful change.
 */
#pragma once
#include <string>
#include <variant>

#include "core/foundation/Enums.h"

namespace tenvora {

struct LoadTeamMembers {
  bool operator==(const LoadTeamMembers&) const = default;
};
struct InviteTeamMember {
  std::string email;
  std::string firstName;
  std::string lastName;
  UserRole role = UserRole::manager;
  bool operator==(const InviteTeamMember&) const = default;
};
struct RemoveTeamMember {
  std::string memberId;
  bool operator==(const RemoveTeamMember&) const = default;
};

using TeamMembersEvent = std::variant<LoadTeamMembers, InviteTeamMember, RemoveTeamMember>;

}  // namespace tenvora
