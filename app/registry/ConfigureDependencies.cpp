/*
 * Builds the application's services in one registry from a set of platform services.
 * configureDependencies() registers storage first, then the data repository, the backend's session
 * and the user's session, then the feature modules, and starts the background services at the end.
 * The order matters, because later steps look up what earlier ones registered. A standard
 * exception on the way is logged and returned as a Failure; what was registered before it is not
 * taken back here.
 */
#include "app/registry/ConfigureDependencies.h"

#include "app/ads/AdsModule.h"
#include "app/lease/LeaseModule.h"
#include "app/lifecycle/BackgroundServices.h"
#include "app/profile/ProfileModule.h"
#include "app/registry/AuthModule.h"
#include "app/registry/PropertyModule.h"
#include "app/registry/ReportsModule.h"
#include "app/reminders/NotificationsModule.h"
#include "app/registry/SummaryModule.h"
#include "app/registry/TeamModule.h"
#include "app/settings/SettingsModule.h"
#include "app/sync/SyncModule.h"
#include "app/version/AppVersionModule.h"
#include "core/backend/BackendClient.h"
#include "core/data/quarantine/RemoteExistence.h"
#include "core/backend/http/HttpClient.h"
#include "core/backend/http/NetworkHttpClient.h"
#include "core/foundation/AppLog.h"
#include "core/foundation/EventBus.h"
#include "core/platform/FilePreferences.h"
#include "core/platform/Preferences.h"
#include "core/platform/SecureStoreKeychain.h"
#include "features/auth/data/AuthLocalDataSourceImpl.h"
#include "features/auth/data/BackendSessionKeeper.h"
#include "features/auth/data/CreateUserSession.h"
#include "features/auth/data/QueueHandover.h"

namespace tenvora {

PlatformServices defaultPlatformServices() {
  // One HTTP client serves both the backend client and the parts that are handed
  // platform.httpClient.
  auto http = std::make_shared<NetworkHttpClient>();
  return {FilePreferences::openDefault(), http, createPlatformSecureStore(), systemClock(),
          std::make_shared<BackendClient>(backendConfigFromBuild(), http)};
}

namespace {

// Sets up the process-wide repository and then returns it; a failed set-up is passed on as a
// value, which the caller turns into an exception.
Result<std::shared_ptr<DataRepository>> configureProcessRepository(DataRepositoryConfig config) {
  if (auto configured = DataRepository::configure(std::move(config)); !configured.ok()) return configured.failure();
  return DataRepository::instance();
}

}  // namespace

QCoro::Task<VoidResult> configureDependencies(ServiceRegistry& registry, PlatformServices platform) {
  try {
    // The clock is not checked here because it falls back to systemClock() just below.
    if (!platform.preferences || !platform.secureStore || !platform.backend) {
      throw ServiceRegistryError("configureDependencies needs the preferences, the secure store and the backend client");
    }
    const auto clock = platform.clock ? platform.clock : systemClock();
    registry.registerSingleton<Preferences>(platform.preferences);
    registry.registerLazySingleton<SecureStore>([store = platform.secureStore] { return store; });

    // The data layer. The queue reads the signed-in account and the last one on this device; the
    // session is built later, so the repository reads it through this slot.
    const auto sessionStore = std::make_shared<AuthLocalDataSourceImpl>(registry.get<SecureStore>(), clock);
    // A shared pointer to a pointer: the lambda below copies the outer one, so when the inner one
    // is filled later, the repository built in between sees the session.
    const auto sessionSlot = std::make_shared<std::shared_ptr<UserSession>>();
    const auto backend = platform.backend;
    DataRepositoryConfig data;
    data.backendUrl = backend->config().url;
    data.anonKey = backend->config().anonKey;
    data.httpClient = platform.httpClient;
    // Asks the backend at each call, so a token renewed later is used and not a copy taken now.
    data.accessToken = [backend] { return backend->accessToken(); };
    data.currentUserId = [sessionSlot]() -> std::optional<std::string> {
      // No account is given while the slot is still empty, as during initialize() below, nor when
      // the session has no user.
      if (!*sessionSlot || !(*sessionSlot)->user()) return std::nullopt;
      return (*sessionSlot)->user()->userId;
    };
    data.existsRemotely = existenceCheckOver(backend);
    data.clock = clock;
    // A caller can bring its own repository through makeDataRepository; without one the
    // process-wide instance is used. The config is moved into whichever is chosen, so data must
    // not be read after this.
    auto repository = platform.makeDataRepository ? platform.makeDataRepository(std::move(data))
                                                  : configureProcessRepository(std::move(data));
    // These steps report failure as a value; throwing brings it to the one catch below, together
    // with errors from the registry and the modules.
    if (!repository.ok()) throw std::runtime_error(repository.failure().message);
    if (auto ready = repository.value()->initialize(); !ready.ok()) throw std::runtime_error(ready.failure().message);
    registry.registerSingleton<DataRepository>(repository.value());
    registry.registerSingleton<BackendClient>(backend);

    registry.registerLazySingleton<EventBus>([] { return EventBus::instance(); });
    registry.registerSingleton<AuthLocalDataSource>(sessionStore);
    // The backend client's own session (its refresh token) comes back before the user is read.
    // A named factory: g++ 12 destroys captures of a temporary inside a co_await twice.
    std::function<QCoro::Task<std::shared_ptr<BackendSessionKeeper>>()> keepSession = [&registry, backend] {
      return BackendSessionKeeper::start(backend, registry.get<SecureStore>());
    };
    co_await registry.registerSingletonAsync<BackendSessionKeeper>(keepSession);
    // An unreadable stored user starts the session signed out (the store is cleared and logged).
    co_await registry.registerSingletonAsync<UserSession>(
        [&registry] { return createUserSession(registry.get<AuthLocalDataSource>()); });
    *sessionSlot = registry.get<UserSession>();
    // Builds AuthBloc at once, so the session, the event bus, the backend client and the
    // repository must all be registered by now.
    co_await registerAuthModule(registry, clock);
    co_await registerPropertyModule(registry, clock);
    registerLeaseModule(registry, clock);
    co_await registerTeamModule(registry);
    co_await registerProfileModule(registry);
    registerAdsModule(registry);
    co_await registerAppVersionModule(registry);
    co_await registerAccessGrantModule(registry, clock);
    co_await registerSettingsModule(registry, platform.httpClient);
    registerSyncModule(registry, clock);
    registerReportsModule(registry);
    registerNotificationsModule(registry, clock);
    registerTotalSummaryModule(registry);
    registerSummaryModule(registry);
    // Comes last, so nothing runs in the background unless the modules above were registered
    // without an exception.
    startBackgroundServices(registry);
  } catch (const std::exception& e) {
    appLog(std::string("configureDependencies failed: ") + e.what(), LogLevel::error);
    // The caller gets a Failure with the exception's text and has to check the result, since the
    // exception itself goes no further.
    co_return Failure::server(e.what());
  }
  co_return VoidResult{};
}

}  // namespace tenvora
