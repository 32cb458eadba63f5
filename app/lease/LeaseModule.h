#pragma once
#include "app/registry/ServiceRegistry.h"

namespace tenvora {

// The lease feature: its remote source ("remote"), one LeaseRepository, a new LeaseBloc on every request and
// the one LedgerBloc. Needs DataRepository, the backend client and UserSession in the registry.
void registerLeaseModule(ServiceRegistry& registry);

}  // namespace tenvora
