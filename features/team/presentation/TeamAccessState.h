/*
 * What TeamAccessBloc can publish, one alternative at a time, so loading or failing replaces
 * loaded data instead of standing beside it.
 */
#pragma once
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "features/team/domain/UserPropertyAccessModel.h"

namespace tenvora {

struct TeamAccessInitial {
  bool operator==(const TeamAccessInitial&) const = default;
};
struct TeamAccessLoading {
  bool operator==(const TeamAccessLoading&) const = default;
};
// Covers the whole team and not one user: while this is the state, grants and revokes are refused,
// as they need UserAccessLoaded.
struct TeamAccessGrantsLoaded {
  std::vector<UserPropertyAccessModel> grants;
  bool operator==(const TeamAccessGrantsLoaded&) const = default;
};
// The property ids granted to `userId`, optimistic changes included.
struct UserAccessLoaded {
  std::set<std::string> propertyIds;
  std::string userId;
  bool operator==(const UserAccessLoaded&) const = default;
};
struct TeamAccessError {
  std::string message;
  bool operator==(const TeamAccessError&) const = default;
};

using TeamAccessState =
    std::variant<TeamAccessInitial, TeamAccessLoading, TeamAccessGrantsLoaded, UserAccessLoaded, TeamAccessError>;

}  // namespace tenvora
