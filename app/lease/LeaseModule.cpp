/*
 * Wires the lease feature into the registry and lets the image loader read private storage
 * objects. Registration runs from the remote source to the repository to the blocs, since the
 * repository is built here from entries fetched at once, while the blocs fetch theirs when they
 * are created. Image reads take a separate path: NetworkImages asks whether a URL is a private
 * object and, if so, gets its bytes through the backend's storage client.
 */
#include "app/lease/LeaseModule.h"

#include "core/backend/BackendClient.h"
#include "core/data/repository/DataRepository.h"
#include "core/ui/images/NetworkImages.h"
#include "features/auth/domain/UserSession.h"
#include "features/lease/data/LeaseRepositoryImpl.h"
#include "features/lease/data/StorageContractDocuments.h"
#include "features/lease/data/LocalPropertyAccess.h"
#include "features/lease/presentation/LeaseBloc.h"
#include "features/lease/presentation/LedgerBloc.h"
#include "features/property/domain/PropertyRepository.h"

namespace tenvora {
namespace {
// A tenant's picture or document, or a contract document, that a screen shows by its stored URL.
std::optional<StorageClient::ObjectRef> privateObjectOf(const std::shared_ptr<BackendClient>& backend,
                                                        const QString& url) {
  if (!backend) return std::nullopt;
  auto object = backend->storage().objectOfUrl(url.toStdString());
  // URLs outside the two private buckets give none, so the session read does not claim them.
  if (!object || (object->bucket != kTenantBucket && object->bucket != kContractBucket)) return std::nullopt;
  return object;
}

QCoro::Task<Result<std::string>> readPrivateObject(std::weak_ptr<BackendClient> weak, QString url) {
  // The locked pointer stays in the coroutine's frame and keeps the backend alive until the
  // download ends. The URL is taken by value for the same reason: the caller's string may be gone
  // by then.
  const auto backend = weak.lock();
  const auto object = privateObjectOf(backend, url);
  if (!object) co_return Failure::network("not an object of our storage");
  auto bytes = co_await backend->storage().download(object->bucket, object->path);
  if (!bytes) co_return Failure::network(bytes.error().toString());
  co_return std::move(bytes).value();
}

// Screens read tenants' files and contract documents with the session: their buckets are not public.
void readPrivatePicturesWithTheSession(const std::shared_ptr<BackendClient>& backend) {
  // The image loader is a single shared instance, so a strong pointer here would keep the backend
  // alive with it. Once the backend is gone, the first function answers false.
  std::weak_ptr<BackendClient> weak = backend;
  NetworkImages::instance().setSessionReads(
      {[weak](const QString& url) { return privateObjectOf(weak.lock(), url).has_value(); },
       [weak](QString url) { return readPrivateObject(weak, std::move(url)); }});
}
}  // namespace

void registerLeaseModule(ServiceRegistry& registry, std::shared_ptr<Clock> clock) {
  if (!clock) clock = systemClock();
  if (!registry.isRegistered<Clock>()) registry.registerSingleton<Clock>(clock);
  registry.registerSingleton<LeaseRemoteDataSource>(
      std::make_shared<LeaseRemoteDataSourceImpl>(registry.get<BackendClient>()), "remote");
  auto data = registry.get<DataRepository>();
  LeaseRepositoryDeps deps;
  // Must follow the registration above, under the same name "remote".
  deps.remote = registry.get<LeaseRemoteDataSource>("remote");
  deps.session = registry.get<UserSession>();
  deps.properties = std::make_shared<PropertyRepositoryAccess>(registry.get<PropertyRepository>(), data);
  deps.data = data;
  registry.registerSingleton<LeaseRepository>(std::make_shared<LeaseRepositoryImpl>(std::move(deps)));
  readPrivatePicturesWithTheSession(registry.get<BackendClient>());
  // Holds the registry by reference, so the registry must outlive its use of this factory; the
  // session and repository are looked up per request.
  registry.registerFactory<LeaseBloc>([&registry, clock] {
    return std::make_shared<LeaseBloc>(registry.get<UserSession>(), LeaseUseCases::over(registry.get<LeaseRepository>()),
                                       clock);
  });
  registry.registerLazySingleton<LedgerBloc>(
      [&registry] { return std::make_shared<LedgerBloc>(registry.get<LeaseRepository>(), registry.get<UserSession>()); });
  // A document source registered earlier is kept.
  if (!registry.isRegistered<ContractDocumentSource>())
    registry.registerSingleton<ContractDocumentSource>(
        std::make_shared<StorageContractDocuments>(registry.get<BackendClient>(), registry.get<UserSession>()));
}

}  // namespace tenvora
