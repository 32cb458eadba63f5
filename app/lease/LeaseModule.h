#pragma once
#include "app/registry/ServiceRegistry.h"
#include "core/foundation/Clock.h"

namespace tenvora {

// The lease feature: its remote source ("remote"), one LeaseRepository, a new LeaseBloc on every request and
// the one LedgerBloc, and the contract documents' reader. Needs DataRepository, the backend client and UserSession
// in the registry; registers the clock when nothing did.
void registerLeaseModule(ServiceRegistry& registry, std::shared_ptr<Clock> clock = nullptr);

}  // namespace tenvora
