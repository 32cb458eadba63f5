/*
 * Builds the property services in dependency order and puts them in the registry. The
 * repositories, the main property state holder and the visibility service are made at once, so
 * whatever they look up must already be registered. The property-log use cases wait for their
 * first lookup, and each lookup of the log state holder makes a new one. Both repositories, the
 * visibility service and the local queries work on the same DataRepository.
 */
#include "app/registry/PropertyModule.h"

#include "core/backend/BackendClient.h"
#include "core/data/repository/DataRepository.h"
#include "core/foundation/Uuid.h"
#include "features/auth/domain/AuthRepository.h"
#include "features/auth/domain/UserSession.h"
#include "features/property/data/PropertyRemoteDataSource.h"
#include "features/property/data/PropertyRepositoryImpl.h"
#include "features/property/presentation/PropertyBloc.h"
#include "features/property/data/LocalVisibleProperties.h"
#include "features/property/data/PropertyLocalQueries.h"
#include "features/property/data/PropertyLogRepositoryImpl.h"
#include "features/property/presentation/PropertyLogBloc.h"
#include "features/property/presentation/catalogue/BreadcrumbHolder.h"
#include "features/property/presentation/catalogue/CatalogueFilterHolder.h"

namespace tenvora {

// Needs DataRepository, BackendClient, UserSession and AuthRepository in the registry beforehand;
// get throws ServiceRegistryError for a missing one. A second call on the same registry throws as
// well, at the first registration, because its key is taken.
QCoro::Task<> registerPropertyModule(ServiceRegistry& registry, std::shared_ptr<Clock> clock) {
  // The factories below copy this pointer and use it after this function has returned; it points
  // at the registry that stores them.
  auto* r = &registry;
  const auto data = r->get<DataRepository>();
  // The instance name is part of the key: looking this type up without "remote" would throw.
  r->registerSingleton<PropertyRemoteDataSource>(
      std::make_shared<PropertyRemoteDataSourceImpl>(r->get<BackendClient>()), "remote");
  r->registerSingleton<PropertyRepository>(std::make_shared<PropertyRepositoryImpl>(
      data, r->get<PropertyRemoteDataSource>("remote"), r->get<UserSession>(), newUuid,
      PropertyRepositoryImpl::Options{clock, {}, {}}));
  // One repository object serves all nine property use cases below.
  const auto properties = r->get<PropertyRepository>();
  r->registerSingleton<PropertyBloc>(std::make_shared<PropertyBloc>(
      PropertyUseCaseSet{std::make_shared<GetPropertiesUseCase>(properties),
                         std::make_shared<CreatePropertyUseCase>(properties),
                         std::make_shared<BulkCreatePropertiesUseCase>(properties),
                         std::make_shared<UpdatePropertyUseCase>(properties),
                         std::make_shared<DeletePropertyUseCase>(properties),
                         std::make_shared<AddPropertyOwnerUseCase>(properties),
                         std::make_shared<UpdatePropertyOwnerUseCase>(properties),
                         std::make_shared<RemovePropertyOwnerUseCase>(properties),
                         std::make_shared<ClearLocalPropertiesUseCase>(properties)},
      std::make_shared<GetCurrentUserUseCase>(r->get<AuthRepository>()), r->get<UserSession>()));
  r->registerSingleton<VisibleProperties>(std::make_shared<LocalVisibleProperties>(data, r->get<UserSession>()));
  // Read back as const, then shared by the log repository and PropertyLocalQueries.
  const std::shared_ptr<const VisibleProperties> visible = r->get<VisibleProperties>();
  r->registerSingleton<PropertyLogRepository>(std::make_shared<PropertyLogRepositoryImpl>(data, visible, clock));
  // The first get runs the factory and stores its result, so every later lookup receives the same
  // use case object.
  r->registerLazySingleton<GetPropertyLogsUseCase>(
      [r] { return std::make_shared<GetPropertyLogsUseCase>(r->get<PropertyLogRepository>()); });
  r->registerLazySingleton<AddPropertyLogUseCase>(
      [r] { return std::make_shared<AddPropertyLogUseCase>(r->get<PropertyLogRepository>()); });
  r->registerLazySingleton<UpdatePropertyLogUseCase>(
      [r] { return std::make_shared<UpdatePropertyLogUseCase>(r->get<PropertyLogRepository>()); });
  r->registerLazySingleton<DeletePropertyLogUseCase>(
      [r] { return std::make_shared<DeletePropertyLogUseCase>(r->get<PropertyLogRepository>()); });
  r->registerLazySingleton<ResolvePropertyLogUseCase>(
      [r] { return std::make_shared<ResolvePropertyLogUseCase>(r->get<PropertyLogRepository>()); });
  r->registerLazySingleton<ReopenPropertyLogUseCase>(
      [r] { return std::make_shared<ReopenPropertyLogUseCase>(r->get<PropertyLogRepository>()); });
  // Runs at every get: each caller has a PropertyLogBloc of its own, while the six use cases
  // inside it are the shared lazy ones, built here if nobody asked for them before.
  r->registerFactory<PropertyLogBloc>([r, clock] {
    return std::make_shared<PropertyLogBloc>(
        PropertyLogUseCases{r->get<GetPropertyLogsUseCase>(), r->get<AddPropertyLogUseCase>(),
                            r->get<UpdatePropertyLogUseCase>(), r->get<DeletePropertyLogUseCase>(),
                            r->get<ResolvePropertyLogUseCase>(), r->get<ReopenPropertyLogUseCase>()},
        clock);
  });
  r->registerSingleton<PropertyLocalQueries>(std::make_shared<PropertyLocalQueries>(data, visible));
  // The catalogue's trail and filters, shared by the catalogue and the pages that open a node in it.
  r->registerLazySingleton<BreadcrumbHolder>([] { return std::make_shared<BreadcrumbHolder>(); });
  r->registerLazySingleton<CatalogueFilterHolder>([] { return std::make_shared<CatalogueFilterHolder>(); });
  // Pages that need "now" outside a state holder (new logs, the tab view's default contract) read it here.
  if (!r->isRegistered<Clock>()) r->registerSingleton<Clock>(clock);
  // Nothing is awaited above; co_return makes the function a coroutine, so an exception from a
  // lookup reaches the caller when the task is awaited.
  co_return;
}

}  // namespace tenvora
