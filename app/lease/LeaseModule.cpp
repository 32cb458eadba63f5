#include "app/lease/LeaseModule.h"

#include "core/backend/BackendClient.h"
#include "core/data/repository/DataRepository.h"
#include "features/auth/domain/UserSession.h"
#include "features/lease/data/LeaseRepositoryImpl.h"
#include "features/lease/data/StorageContractDocuments.h"
#include "features/lease/data/LocalPropertyAccess.h"
#include "features/lease/presentation/LeaseBloc.h"
#include "features/lease/presentation/LedgerBloc.h"
#include "features/property/domain/PropertyRepository.h"

namespace tenvora {

void registerLeaseModule(ServiceRegistry& registry, std::shared_ptr<Clock> clock) {
  if (!clock) clock = systemClock();
  if (!registry.isRegistered<Clock>()) registry.registerSingleton<Clock>(clock);
  registry.registerSingleton<LeaseRemoteDataSource>(
      std::make_shared<LeaseRemoteDataSourceImpl>(registry.get<BackendClient>()), "remote");
  auto data = registry.get<DataRepository>();
  LeaseRepositoryDeps deps;
  deps.remote = registry.get<LeaseRemoteDataSource>("remote");
  deps.session = registry.get<UserSession>();
  deps.properties = std::make_shared<PropertyRepositoryAccess>(registry.get<PropertyRepository>(), data);
  deps.data = data;
  registry.registerSingleton<LeaseRepository>(std::make_shared<LeaseRepositoryImpl>(std::move(deps)));
  registry.registerFactory<LeaseBloc>([&registry, clock] {
    return std::make_shared<LeaseBloc>(registry.get<UserSession>(), LeaseUseCases::over(registry.get<LeaseRepository>()),
                                       clock);
  });
  registry.registerLazySingleton<LedgerBloc>(
      [&registry] { return std::make_shared<LedgerBloc>(registry.get<LeaseRepository>(), registry.get<UserSession>()); });
  if (!registry.isRegistered<ContractDocumentSource>())
    registry.registerSingleton<ContractDocumentSource>(
        std::make_shared<StorageContractDocuments>(registry.get<BackendClient>(), registry.get<UserSession>()));
}

}  // namespace tenvora
