#include "app/registry/ConfigureDependencies.h"

#include "app/settings/SettingsModule.h"
#include "core/backend/http/HttpClient.h"
#include "core/backend/http/NetworkHttpClient.h"
#include "core/foundation/AppLog.h"
#include "core/foundation/EventBus.h"
#include "core/platform/FilePreferences.h"
#include "core/platform/Preferences.h"

namespace tenvora {

PlatformServices defaultPlatformServices() {
  return {FilePreferences::openDefault(), std::make_shared<NetworkHttpClient>()};
}

QCoro::Task<VoidResult> configureDependencies(ServiceRegistry& registry, PlatformServices platform) {
  try {
    registry.registerSingleton<Preferences>(platform.preferences);
    registry.registerLazySingleton<EventBus>([] { return EventBus::instance(); });
    co_await registerSettingsModule(registry, platform.httpClient);
  } catch (const std::exception& e) {
    appLog(std::string("configureDependencies failed: ") + e.what(), LogLevel::error);
    co_return Failure::server(e.what());
  }
  co_return VoidResult{};
}

}  // namespace tenvora
