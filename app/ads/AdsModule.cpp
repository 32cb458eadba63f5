/*
 * Puts the ad data source and the interstitial manager into the registry, then installs the same
 * manager for callers that do not go through it. The data source has to be registered first,
 * because building the manager fetches it straight away.
 */
#include "app/ads/AdsModule.h"

#include <random>

#include "core/backend/BackendClient.h"
#include "core/foundation/AppLog.h"
#include "core/platform/Preferences.h"
#include "features/ads/data/AdDataSource.h"
#include "features/ads/data/AdNetwork.h"
#include "features/ads/presentation/InterstitialAdManager.h"
#include "features/ads/presentation/ShowInterstitial.h"

namespace tenvora {

void registerAdsModule(ServiceRegistry& registry) {
  auto* r = &registry;
  r->registerLazySingleton<AdDataSource>([r] {
    // A registered Clock wins; otherwise the system clock is used.
    const auto clock = r->isRegistered<Clock>() ? r->get<Clock>() : systemClock();
    return std::make_shared<AdDataSource>(r->get<BackendClient>(), r->get<Preferences>(), clock);
  });
  const auto clock = r->isRegistered<Clock>() ? r->get<Clock>() : systemClock();
  // Shared, so that copies of the random function draw from one sequence; the draws lie in [0, 1).
  auto engine = std::make_shared<std::mt19937>(std::random_device{}());
  auto random = [engine] { return std::uniform_real_distribution<double>(0.0, 1.0)(*engine); };
  auto manager = std::make_shared<InterstitialAdManager>(r->get<AdDataSource>(), clock, random,
                                                         std::make_shared<DesktopAdNetwork>());
  r->registerSingleton<InterstitialAdManager>(manager);
  installInterstitialAdManager(manager);
  consoleLine("Ads dependencies initialized");
}

}  // namespace tenvora
