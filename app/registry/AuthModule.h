#pragma once
#include <QCoroTask>

#include <memory>

#include "app/registry/ServiceRegistry.h"
#include "core/foundation/Clock.h"

namespace tenvora {

// The accounts feature: its sources, repositories and use cases, and the one AuthBloc, built at
// registration. Needs the backend client, the session store, UserSession, the EventBus and the
// DataRepository already registered.
QCoro::Task<> registerAuthModule(ServiceRegistry& registry, std::shared_ptr<Clock> clock);

}  // namespace tenvora
