#pragma once
#include <QCoroTask>

#include "app/registry/ServiceRegistry.h"

namespace tenvora {

// The profile data source, repository and use case (lazy singletons) and UserBloc (a factory).
// Needs the backend client and the EventBus in the registry.
QCoro::Task<> registerProfileModule(ServiceRegistry& registry);

}  // namespace tenvora
