#include "app/registry/PropertyModule.h"

#include "core/data/repository/DataRepository.h"
#include "features/property/data/PropertyLocalQueries.h"
#include "features/property/data/PropertyLogRepositoryImpl.h"
#include "features/property/presentation/PropertyLogBloc.h"

namespace tenvora {

QCoro::Task<> registerPropertyModule(ServiceRegistry& registry, std::shared_ptr<Clock> clock) {
  auto* r = &registry;
  const auto data = r->get<DataRepository>();
  r->registerSingleton<PropertyLogRepository>(std::make_shared<PropertyLogRepositoryImpl>(data, clock));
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
  r->registerFactory<PropertyLogBloc>([r, clock] {
    return std::make_shared<PropertyLogBloc>(
        PropertyLogUseCases{r->get<GetPropertyLogsUseCase>(), r->get<AddPropertyLogUseCase>(),
                            r->get<UpdatePropertyLogUseCase>(), r->get<DeletePropertyLogUseCase>(),
                            r->get<ResolvePropertyLogUseCase>(), r->get<ReopenPropertyLogUseCase>()},
        clock);
  });
  r->registerSingleton<PropertyLocalQueries>(std::make_shared<PropertyLocalQueries>(data));
  co_return;
}

}  // namespace tenvora
