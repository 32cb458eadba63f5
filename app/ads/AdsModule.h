#pragma once
#include "app/registry/ServiceRegistry.h"

namespace tenvora {

// AdDataSource (lazy) and the one InterstitialAdManager, built at once so that its first load
// starts; the manager also becomes the one showInterstitialAd uses. Needs the backend client,
// the preferences and the clock in the registry.
void registerAdsModule(ServiceRegistry& registry);

}  // namespace tenvora
