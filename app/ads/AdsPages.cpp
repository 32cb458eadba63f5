/*
 * Gives the home shell a function that makes a new banner widget over the registered ad data
 * source each time it is called.
 */
#include "app/ads/AdsPages.h"

#include <random>

#include "app/registry/ServiceRegistry.h"
#include "core/ui/navigation/PageRegistry.h"
#include "features/ads/data/AdDataSource.h"
#include "features/ads/presentation/InterstitialAdManager.h"
#include "features/ads/presentation/BannerAdSlot.h"

namespace tenvora {

void registerAdsPages(PageRegistry& pages, ServiceRegistry& registry) {
  if (pages.shell().bannerSlot || !registry.isRegistered<AdDataSource>()) return;
  ServiceRegistry* r = &registry;
  auto engine = std::make_shared<std::mt19937>(std::random_device{}());
  // Whether there is an ad network is asked at each creation, not once here. The registry is held
  // by plain pointer, so it must outlive this function object.
  pages.shell().bannerSlot = [r, engine]() -> QWidget* {
    return new BannerAdSlot(r->get<AdDataSource>(),
                            [engine] { return std::uniform_real_distribution<double>(0.0, 1.0)(*engine); },
                            r->isRegistered<InterstitialAdManager>() && r->get<InterstitialAdManager>()->hasAdNetwork());
  };
}

}  // namespace tenvora
