/*
 * Wires the version check as a chain of factories, each of which asks the registry for its own
 * dependency only when it runs.
 */
#include "app/version/AppVersionModule.h"

#include "core/backend/BackendClient.h"
#include "features/version/data/AppVersionRemoteDataSource.h"
#include "features/version/domain/CheckAppVersionUseCase.h"

namespace tenvora {

QCoro::Task<> registerAppVersionModule(ServiceRegistry& registry) {
  // The registered lambdas copy this pointer, so the registry must still be alive whenever one
  // runs.
  auto* r = &registry;
  r->registerLazySingleton<AppVersionRemoteDataSource>(
      [r] { return std::make_shared<AppVersionRemoteDataSourceImpl>(r->get<BackendClient>()); });
  r->registerLazySingleton<AppVersionRepository>(
      [r] { return std::make_shared<AppVersionRepositoryImpl>(r->get<AppVersionRemoteDataSource>()); });
  r->registerLazySingleton<CheckAppVersionUseCase>(
      [r] { return std::make_shared<CheckAppVersionUseCase>(r->get<AppVersionRepository>()); });
  co_return;
}

}  // namespace tenvora
