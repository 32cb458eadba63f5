#pragma once

namespace tenvora {

class PageRegistry;
class ServiceRegistry;

// The home shell's banner slot over the registry's AdDataSource (a seam a test filled stays).
void registerAdsPages(PageRegistry& pages, ServiceRegistry& registry);

}  // namespace tenvora
