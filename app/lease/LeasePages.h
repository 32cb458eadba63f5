#pragma once

namespace tenvora {

class AppProviders;
class PageRegistry;
struct LeaseTabDeps;

// The lease screens' services from the application: holders, clock, currency display, settings, tours,
// documents. Also what the tab view's lease page is built from.
LeaseTabDeps leaseTabDeps(AppProviders& providers);
void registerLeaseScreens(PageRegistry& pages, AppProviders& providers);

}  // namespace tenvora
