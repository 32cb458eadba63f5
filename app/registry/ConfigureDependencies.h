#pragma once
#include <QCoroTask>

#include <memory>

#include "app/registry/ServiceRegistry.h"
#include "core/data/repository/DataRepository.h"
#include "core/foundation/Result.h"

namespace tenvora {

class BackendClient;
class Clock;
class HttpClient;
class Preferences;
class SecureStore;

// What the platform hands the composition root; tests pass in-memory or loopback ones.
struct PlatformServices {
  std::shared_ptr<Preferences> preferences{};
  std::shared_ptr<HttpClient> httpClient{};  // the default HTTP client (exchange rates)
  std::shared_ptr<SecureStore> secureStore{};
  std::shared_ptr<Clock> clock{};
  std::shared_ptr<BackendClient> backend{};
  // Configures and returns the data repository; by default the process-wide one
  // (DataRepository.configure, then its instance). Tests make one of their own.
  std::function<Result<std::shared_ptr<DataRepository>>(DataRepositoryConfig)> makeDataRepository{};
};

// The preferences file of the product folder, the network client, the OS keychain, the system
// clock and the backend client of the build's settings.
PlatformServices defaultPlatformServices();

// Fills the registry in its fixed order. A failing step ends it with that step's error.
QCoro::Task<VoidResult> configureDependencies(ServiceRegistry& registry, PlatformServices platform);

}  // namespace tenvora
