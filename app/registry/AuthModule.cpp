/*
 * Wires the accounts feature into the registry. One AuthBackendClient is made here and shared by
 * the config service, the remote source and the watch for the session's end. The sources and
 * repositories are registered as lazy, but the use cases and AuthBloc are built before this
 * returns, so most of those factories already run during registration.
 */
#include "app/registry/AuthModule.h"

#include "core/backend/BackendClient.h"
#include "core/data/repository/DataRepository.h"
#include "core/foundation/EventBus.h"
#include "features/auth/data/AccountRemoteDataSourceImpl.h"
#include "features/auth/data/AccountRepositoryImpl.h"
#include "features/auth/data/AuthBackendClient.h"
#include "features/auth/data/AuthRemoteDataSourceImpl.h"
#include "features/auth/data/AuthRepositoryImpl.h"
#include "features/auth/data/QueueHandover.h"
#include "features/auth/data/SessionConfigService.h"
#include "features/auth/data/UserRealtimeListenerImpl.h"
#include "features/auth/presentation/AuthBloc.h"
#include "features/auth/presentation/AuthUseCaseBinding.h"

namespace tenvora {

QCoro::Task<> registerAuthModule(ServiceRegistry& registry, std::shared_ptr<Clock> clock) {
  auto* r = &registry;
  const auto store = r->get<AuthLocalDataSource>();
  const auto session = r->get<UserSession>();
  const auto bus = r->get<EventBus>();
  const auto backend = std::make_shared<AuthBackendClient>(r->get<BackendClient>());
  r->registerSingleton<SessionConfigService>(std::make_shared<SessionConfigService>(backend, store, clock));
  // Registered under the name "remote", so a lookup has to pass the same name, as the repository's
  // factory below does.
  r->registerLazySingleton<AuthRemoteDataSource>([r, backend, store, clock] {
    return std::make_shared<AuthRemoteDataSourceImpl>(backend, store, r->get<SessionConfigService>(), clock);
  }, "remote");
  r->registerLazySingleton<AuthRepository>([r, session] {
    return std::make_shared<AuthRepositoryImpl>(r->get<AuthRemoteDataSource>("remote"), session);
  });
  r->registerLazySingleton<AccountRepository>([r, store] {
    return std::make_shared<AccountRepositoryImpl>(
        std::make_shared<AccountRemoteDataSourceImpl>(r->get<BackendClient>(), store));
  });
  r->registerLazySingleton<UserRealtimeListener>(
      [r] { return std::make_shared<UserRealtimeListenerImpl>(r->get<BackendClient>()); });

  // These lookups run the lazy factories above, so those registrations must come first, and
  // DataRepository must already be there for queueHandover().
  const auto u = makeAuthUseCases({r->get<AuthRepository>(), r->get<AccountRepository>(), store,
                                   r->get<SessionConfigService>(), session, bus, clock,
                                   queueHandover(r->get<DataRepository>())});

  AuthBlocCollaborators c;
  bindAuthUseCases(c, u);
  // Captures the shared client, so AuthBloc hears of the session's end from the same object the
  // remote source works with.
  c.watchSessionEnd = [backend](std::function<void()> ended) { return backend->onSessionEnded(std::move(ended)); };
  c.realtime = r->get<UserRealtimeListener>();
  c.store = store;
  c.session = session;
  c.bus = bus;
  c.clock = clock;
  r->registerSingleton<AuthBloc>(std::make_shared<AuthBloc>(c));
  co_return;
}

}  // namespace tenvora
