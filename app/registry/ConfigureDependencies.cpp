#include "app/registry/ConfigureDependencies.h"

#include "app/profile/ProfileModule.h"
#include "app/settings/SettingsModule.h"
#include "app/version/AppVersionModule.h"
#include "core/backend/BackendClient.h"
#include "core/backend/http/HttpClient.h"
#include "core/backend/http/NetworkHttpClient.h"
#include "core/foundation/AppLog.h"
#include "core/foundation/EventBus.h"
#include "core/platform/FilePreferences.h"
#include "core/platform/Preferences.h"
#include "core/platform/SecureStoreKeychain.h"
#include "features/auth/data/AuthLocalDataSourceImpl.h"
#include "features/auth/data/CreateUserSession.h"

namespace tenvora {

PlatformServices defaultPlatformServices() {
  auto http = std::make_shared<NetworkHttpClient>();
  return {FilePreferences::openDefault(), http, createPlatformSecureStore(), systemClock(),
          std::make_shared<BackendClient>(backendConfigFromBuild(), http)};
}

QCoro::Task<VoidResult> configureDependencies(ServiceRegistry& registry, PlatformServices platform) {
  try {
    if (!platform.preferences || !platform.secureStore || !platform.backend) {
      throw ServiceRegistryError("configureDependencies needs the preferences, the secure store and the backend client");
    }
    const auto clock = platform.clock ? platform.clock : systemClock();
    registry.registerSingleton<Preferences>(platform.preferences);
    registry.registerLazySingleton<SecureStore>([store = platform.secureStore] { return store; });
    registry.registerSingleton<BackendClient>(platform.backend);
    registry.registerLazySingleton<EventBus>([] { return EventBus::instance(); });
    registry.registerSingleton<AuthLocalDataSource>(
        std::make_shared<AuthLocalDataSourceImpl>(registry.get<SecureStore>(), clock));
    // An unreadable stored user starts the session signed out (the store is cleared and logged).
    co_await registry.registerSingletonAsync<UserSession>(
        [&registry] { return createUserSession(registry.get<AuthLocalDataSource>()); });
    co_await registerProfileModule(registry);
    co_await registerAppVersionModule(registry);
    co_await registerSettingsModule(registry, platform.httpClient);
  } catch (const std::exception& e) {
    appLog(std::string("configureDependencies failed: ") + e.what(), LogLevel::error);
    co_return Failure::server(e.what());
  }
  co_return VoidResult{};
}

}  // namespace tenvora
