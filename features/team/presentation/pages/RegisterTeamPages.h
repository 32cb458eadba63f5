#pragma once
#include <functional>
#include <memory>

namespace tenvora {

class PageRegistry;
class PropertyBloc;
class SyncBloc;
class TeamAccessBloc;
class TeamMembersBloc;
class UserSession;

struct TeamPageDeps {
  std::function<std::shared_ptr<TeamMembersBloc>()> teamMembersBloc;  // the application's one
  std::function<std::shared_ptr<TeamAccessBloc>()> newTeamAccessBloc;  // a fresh one per permissions page
  std::function<std::shared_ptr<PropertyBloc>()> propertyBloc;
  std::function<std::shared_ptr<SyncBloc>()> syncBloc;
  std::shared_ptr<UserSession> session;
};

// "/team-management" and "/user-access", both for landlords only.
void registerTeamPages(PageRegistry& pages, TeamPageDeps deps);

}  // namespace tenvora
