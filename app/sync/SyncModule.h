#pragma once
#include <memory>

#include "app/registry/ServiceRegistry.h"

namespace tenvora {

class Clock;

// SyncRepository over the repository's backup run, its three use cases and the one SyncBloc, all single
// instances built at once. Needs DataRepository and the backend client in the registry.
void registerSyncModule(ServiceRegistry& registry, std::shared_ptr<Clock> clock);

}  // namespace tenvora
