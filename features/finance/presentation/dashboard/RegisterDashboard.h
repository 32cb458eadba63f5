#pragma once
#include "features/finance/presentation/dashboard/DashboardDeps.h"

namespace tenvora {

class PageRegistry;

// The home shell's first tab and "/dashboard", and what the shell reloads when the user comes back.
void registerDashboardPages(PageRegistry& pages, DashboardDeps deps);

}  // namespace tenvora
