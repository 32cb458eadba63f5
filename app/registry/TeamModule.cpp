/*
 * Registers the team member list and the access grants, each ending in a state holder made anew at
 * every lookup. The member list builds its repository and use cases inside the factory, so two
 * state holders share neither. The grants keep one remote source, one repository and four lazy use
 * cases behind all their state holders.
 */
#include "app/registry/TeamModule.h"

#include "core/backend/BackendClient.h"
#include "core/data/repository/DataRepository.h"
#include "features/auth/data/AuthLocalDataSource.h"
#include "features/auth/domain/UserSession.h"
#include "features/team/data/AccessGrantRepositoryImpl.h"
#include "features/team/data/TeamMembersRemoteDataSource.h"
#include "features/team/data/TeamMembersRepositoryImpl.h"
#include "features/team/presentation/TeamAccessBloc.h"
#include "features/team/presentation/TeamMembersBloc.h"

namespace tenvora {

// Only stores a factory. BackendClient, AuthLocalDataSource and UserSession are looked up when a
// TeamMembersBloc is asked for, so they may be registered after this call.
QCoro::Task<> registerTeamModule(ServiceRegistry& registry) {
  auto* r = &registry;
  r->registerFactory<TeamMembersBloc>([r] {
    // Checked at each build: a registered TeamRequestTimeout replaces kTeamRequestTimeout for the
    // state holders made from then on.
    const auto timeout = r->isRegistered<TeamRequestTimeout>() ? r->get<TeamRequestTimeout>()->value : kTeamRequestTimeout;
    auto repository = std::make_shared<TeamMembersRepositoryImpl>(std::make_shared<TeamMembersRemoteDataSourceImpl>(
        r->get<BackendClient>(), r->get<AuthLocalDataSource>(), timeout));
    return std::make_shared<TeamMembersBloc>(
        TeamMemberUseCases{std::make_shared<GetTeamMembersUseCase>(repository),
                           std::make_shared<InviteTeamMemberUseCase>(repository),
                           std::make_shared<RemoveTeamMemberUseCase>(repository)},
        r->get<UserSession>());
  });
  co_return;
}

// Builds its source and repository at once, so BackendClient, DataRepository and UserSession must
// already be registered.
QCoro::Task<> registerAccessGrantModule(ServiceRegistry& registry, std::shared_ptr<Clock> clock) {
  auto* r = &registry;
  r->registerSingleton<AccessGrantRemoteDataSource>(
      std::make_shared<AccessGrantRemoteDataSourceImpl>(r->get<BackendClient>()));
  r->registerSingleton<AccessGrantRepository>(std::make_shared<AccessGrantRepositoryImpl>(
      r->get<AccessGrantRemoteDataSource>(), r->get<DataRepository>(), r->get<UserSession>(), clock));
  // Made at the first get and kept, over the single repository above.
  r->registerLazySingleton<GetUserAccessUseCase>(
      [r] { return std::make_shared<GetUserAccessUseCase>(r->get<AccessGrantRepository>()); });
  r->registerLazySingleton<GrantPropertyAccessUseCase>(
      [r] { return std::make_shared<GrantPropertyAccessUseCase>(r->get<AccessGrantRepository>()); });
  r->registerLazySingleton<RevokePropertyAccessUseCase>(
      [r] { return std::make_shared<RevokePropertyAccessUseCase>(r->get<AccessGrantRepository>()); });
  r->registerLazySingleton<GetTeamAccessGrantsUseCase>(
      [r] { return std::make_shared<GetTeamAccessGrantsUseCase>(r->get<AccessGrantRepository>()); });
  // Each get wraps the same four use case objects in a new TeamAccessBloc.
  r->registerFactory<TeamAccessBloc>([r] {
    return std::make_shared<TeamAccessBloc>(
        AccessGrantUseCases{r->get<GetUserAccessUseCase>(), r->get<GrantPropertyAccessUseCase>(),
                            r->get<RevokePropertyAccessUseCase>(), r->get<GetTeamAccessGrantsUseCase>()},
        r->get<UserSession>());
  });
  co_return;
}

}  // namespace tenvora
