/*
 * Binds two routes to builder lambdas that assemble a page from the suppliers in deps, which both
 * lambdas capture by copy. The suppliers run when a route is built, not at registration. A builder
 * returns nullptr when the bloc its page depends on cannot be supplied, and the list route feeds
 * the other one by pushing the tapped member as its argument.
 */
#include "features/team/presentation/pages/RegisterTeamPages.h"

#include "core/ui/navigation/Navigator.h"
#include "core/ui/navigation/PageRegistry.h"
#include "features/auth/domain/UserModel.h"
#include "features/team/presentation/pages/TeamManagementPage.h"
#include "features/team/presentation/pages/UserAccessPage.h"

namespace tenvora {

void registerTeamPages(PageRegistry& pages, TeamPageDeps deps) {
  pages.registerPage(
      "/team-management",
      [deps](RouteArgs&) -> QWidget* {
        auto bloc = deps.teamMembersBloc ? deps.teamMembersBloc() : nullptr;
        if (!bloc) return nullptr;
        return new TeamManagementPage(bloc, [](QWidget*, const UserModel& member) {
          if (auto* nav = appNavigator()) nav->push("/user-access", UserEntity(member));
        });
      },
      {.landlordOnly = true});
  pages.registerPage(
      "/user-access",
      [deps](RouteArgs& args) -> QWidget* {
        // The argument may be a UserModel or a UserEntity. The required read runs only when the
        // optional one finds nothing, and failure() is checked before *member is dereferenced.
        std::optional<UserEntity> member = args.extraIf<UserModel>();
        if (!member) member = args.requiredExtra<UserEntity>();
        if (args.failure()) return nullptr;
        auto access = deps.newTeamAccessBloc ? deps.newTeamAccessBloc() : nullptr;
        if (!access) return nullptr;
        return new UserAccessPage({.member = *member,
                                   .teamAccess = access,
                                   .propertyBloc = deps.propertyBloc ? deps.propertyBloc() : nullptr,
                                   .syncBloc = deps.syncBloc ? deps.syncBloc() : nullptr,
                                   .session = deps.session});
      },
      {.landlordOnly = true});
}

}  // namespace tenvora
