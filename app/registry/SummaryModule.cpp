/*
 * Wires two count chains of the same shape: a source, a use case over it, then a state holder.
 * Each step uses what the step before it made, so the order inside a function is fixed, and
 * DataRepository, UserSession, PropertyRepository and EventBus must be registered first. The two
 * functions share no keys and can run in either order.
 */
#include "app/registry/SummaryModule.h"

#include "core/data/repository/DataRepository.h"
#include "core/foundation/EventBus.h"
#include "features/auth/domain/UserSession.h"
#include "features/finance/data/summary/SummaryCountRepository.h"
#include "features/finance/presentation/summary/SummaryBloc.h"
#include "features/finance/presentation/summary/TotalSummaryBloc.h"
#include "features/property/domain/PropertyRepository.h"

namespace tenvora {

void registerTotalSummaryModule(ServiceRegistry& registry) {
  registry.registerSingleton<TotalCountsLocalSource>(std::make_shared<TotalCountsLocalSource>(), "local");
  registry.registerSingleton<TotalCountsRemoteSource>(std::make_shared<TotalCountsRemoteSource>(), "remote");
  // Registered under TotalCountsSource, the type by which the use case below asks for it.
  registry.registerSingleton<TotalCountsSource>(std::make_shared<SummaryCountTotalsRepository>(
      registry.get<DataRepository>(), registry.get<UserSession>(), registry.get<PropertyRepository>()));
  auto useCase = std::make_shared<GetTotalAssetCountsUseCase>(registry.get<TotalCountsSource>());
  registry.registerSingleton<GetTotalAssetCountsUseCase>(useCase);
  registry.registerSingleton<TotalSummaryBloc>(std::make_shared<TotalSummaryBloc>(useCase, registry.get<EventBus>()));
}

void registerSummaryModule(ServiceRegistry& registry) {
  // The type is part of the key, so this "remote" does not clash with that of the totals.
  registry.registerSingleton<SummaryCountRemoteSource>(std::make_shared<SummaryCountRemoteSource>(), "remote");
  registry.registerSingleton<SummaryCountLocalSource>(std::make_shared<SummaryCountLocalSource>(), "local");
  registry.registerSingleton<SummaryCountSource>(std::make_shared<SummaryCountRepository>(
      registry.get<DataRepository>(), registry.get<UserSession>(), registry.get<PropertyRepository>()));
  // Kept in a local so that the registry and SummaryBloc hold the same object.
  auto useCase = std::make_shared<GetPropertyCountsUseCase>(registry.get<SummaryCountSource>());
  registry.registerSingleton<GetPropertyCountsUseCase>(useCase);
  registry.registerSingleton<SummaryBloc>(
      std::make_shared<SummaryBloc>(registry.get<EventBus>(), useCase, registry.get<UserSession>()));
}

}  // namespace tenvora
