/*
 * Wires the sync feature from the bottom up: one SyncRun goes behind the repository, the use cases
 * sit on that repository, and the bloc sits on the use cases. The order is fixed, because later
 * steps read back from the registry what earlier ones put there.
 */
#include "app/sync/SyncModule.h"

#include "core/backend/BackendClient.h"
#include "core/data/sync/BackendSyncRemote.h"
#include "core/data/sync/SyncRun.h"
#include "features/sync/data/SyncRepositoryImpl.h"
#include "features/sync/presentation/SyncBloc.h"

namespace tenvora {

void registerSyncModule(ServiceRegistry& registry, std::shared_ptr<Clock> clock) {
  auto repository = registry.get<DataRepository>();
  SyncRunConfig config;
  config.repository = repository;
  config.remote = std::make_shared<BackendSyncRemote>(registry.get<BackendClient>());
  config.clock = std::move(clock);
  registry.registerSingleton<SyncRepository>(
      std::make_shared<SyncRepositoryImpl>(repository, std::make_shared<SyncRun>(std::move(config))));
  const auto sync = registry.get<SyncRepository>();
  registry.registerSingleton<SyncUseCase>(std::make_shared<SyncUseCase>(sync));
  registry.registerSingleton<QuarantineQueueUseCase>(std::make_shared<QuarantineQueueUseCase>(sync));
  registry.registerSingleton<RestoreQueueUseCase>(std::make_shared<RestoreQueueUseCase>(sync));
  // The bloc is given the use cases by dereferencing, so they must be registered before this
  // statement runs.
  registry.registerSingleton<SyncBloc>(std::make_shared<SyncBloc>(
      *registry.get<SyncUseCase>(), *registry.get<QuarantineQueueUseCase>(), *registry.get<RestoreQueueUseCase>()));
}

}  // namespace tenvora
