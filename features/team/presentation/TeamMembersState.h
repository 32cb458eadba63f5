/*
 * What TeamMembersBloc can publish, for loads as well as for actions. Only TeamMembersLoaded
 * carries the list, so whoever shows it during an action or its outcome has to keep the last one.
 */
#pragma once
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "features/auth/domain/UserModel.h"

namespace tenvora {

struct TeamMembersInitial {
  bool operator==(const TeamMembersInitial&) const = default;
};
struct TeamMembersLoading {
  bool operator==(const TeamMembersLoading&) const = default;
};
struct TeamMembersLoaded {
  std::vector<UserModel> members;  // in the backend's order
  bool operator==(const TeamMembersLoaded&) const = default;
};
// A failed load; failed invitations and removals arrive as TeamActionFailure instead.
struct TeamMembersError {
  std::string message;
  bool operator==(const TeamMembersError&) const = default;
};
struct TeamMemberRemoving {
  std::string memberId;
  bool operator==(const TeamMemberRemoving&) const = default;
};
// `action` numbers the invitations and removals, so two equal outcomes in a row are both delivered.
struct TeamActionSuccess {
  std::string message;
  std::uint64_t action = 0;
  bool operator==(const TeamActionSuccess&) const = default;
};
// Two failures with the same text stay unequal through their numbers, for example 4 and 5.
struct TeamActionFailure {
  std::string message;
  std::uint64_t action = 0;
  bool operator==(const TeamActionFailure&) const = default;
};

using TeamMembersState = std::variant<TeamMembersInitial, TeamMembersLoading, TeamMembersLoaded, TeamMembersError,
                                      TeamMemberRemoving, TeamActionSuccess, TeamActionFailure>;

}  // namespace tenvora
