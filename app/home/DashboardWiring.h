#pragma once
#include "features/finance/presentation/dashboard/DashboardDeps.h"
#include "features/property/presentation/catalogue/CatalogueNeighbours.h"

namespace tenvora {

class AppProviders;

// The dashboard's holders, store, clock, money text and rate, from the application's services.
DashboardDeps dashboardDepsOf(AppProviders& providers);
// The catalogue's count requests go to the unit-count state holders.
CatalogueDeps withUnitCounts(CatalogueDeps deps, AppProviders& providers);

}  // namespace tenvora
