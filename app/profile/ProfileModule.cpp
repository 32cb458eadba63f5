/*
 * Registers the factories of the profile feature, each of which looks up the next one down when it
 * runs: UserBloc, use case, repository, data source, BackendClient.
 */
#include "app/profile/ProfileModule.h"

#include "core/backend/BackendClient.h"
#include "features/profile/data/UserProfileRemoteDataSourceImpl.h"
#include "features/profile/data/UserProfileRepositoryImpl.h"
#include "features/profile/presentation/UserBloc.h"

namespace tenvora {

QCoro::Task<> registerProfileModule(ServiceRegistry& registry) {
  // The factories run after this call has ended, so they keep a pointer to the registry, which
  // must outlive them.
  auto* r = &registry;
  r->registerLazySingleton<UserProfileRemoteDataSource>(
      [r] { return std::make_shared<UserProfileRemoteDataSourceImpl>(r->get<BackendClient>()); });
  r->registerLazySingleton<UserProfileRepository>(
      [r] { return std::make_shared<UserProfileRepositoryImpl>(r->get<UserProfileRemoteDataSource>()); });
  r->registerLazySingleton<UpdateUserProfileUseCase>(
      [r] { return std::make_shared<UpdateUserProfileUseCase>(r->get<UserProfileRepository>()); });
  r->registerFactory<UserBloc>(
      [r] { return std::make_shared<UserBloc>(r->get<UpdateUserProfileUseCase>(), r->get<EventBus>()); });
  co_return;
}

}  // namespace tenvora
