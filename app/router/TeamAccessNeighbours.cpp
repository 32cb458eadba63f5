/*
 * Translates the catalogue's team hooks into events and states of TeamAccessBloc. Requests go in
 * as events, and the outcome comes back through the bloc's state, either read at once or listened
 * to.
 */
#include "app/router/TeamAccessNeighbours.h"

#include "app/providers/AppProviders.h"
#include "core/ui/navigation/Navigator.h"
#include "features/team/presentation/TeamAccessBloc.h"

namespace tenvora {

CatalogueNeighbours teamAccessNeighbours(AppProviders& providers) {
  CatalogueNeighbours n;
  // A getter, not the bloc itself: each hook calls it when it runs, so building the hooks does not
  // fetch the bloc.
  auto bloc = providers.lazy<TeamAccessBloc>();
  n.requestUserAccess = [bloc](const std::string& userId) { bloc()->add(UserAccessRequested{userId}); };
  n.requestTeamGrants = [bloc] { bloc()->add(TeamAccessGrantsRequested{}); };
  n.userAccessLoaded = [bloc] { return std::holds_alternative<UserAccessLoaded>(bloc()->state()); };
  n.onUserAccessSettled = [bloc](std::function<void(const UserAccessOutcome&)> settled) {
    // Success passes the ids with an empty message, failure passes no ids with the error's
    // message, and other states are skipped. The callback may run more than once, until the
    // listener returned here ends.
    return bloc()->listen([settled = std::move(settled)](const TeamAccessState& s) {
      if (const auto* loaded = std::get_if<UserAccessLoaded>(&s)) settled({loaded->propertyIds, {}});
      else if (const auto* failed = std::get_if<TeamAccessError>(&s)) settled({std::nullopt, failed->message});
    });
  };
  n.openTeamManagement = [](QWidget*) {
    if (auto* navigator = appNavigator()) navigator->push("/team-management");
  };
  return n;
}

}  // namespace tenvora
