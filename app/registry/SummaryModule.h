#pragma once
#include "app/registry/ServiceRegistry.h"

namespace tenvora {

// The totals of the portfolio (TotalSummaryBloc) and the per-node counts (SummaryBloc), each with its
// sources; every object is made here and lives for the process.
void registerTotalSummaryModule(ServiceRegistry& registry);
void registerSummaryModule(ServiceRegistry& registry);

}  // namespace tenvora
