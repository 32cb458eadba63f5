#pragma once
#include "features/lease/presentation/tab/LeaseTab.h"

namespace tenvora {

class PageRegistry;

// The stand-alone "/lease" route: the tab of the unit in the route's map ("propertyId", "propertyType"), with
// no tab-change callback. The map's "contract", "agreement" and "payment" are not read: the tab shows what
// the ledger holds.
void registerLeasePages(PageRegistry& pages, LeaseTabDeps deps);

}  // namespace tenvora
