#pragma once
#include <QCoroTask>

#include "app/registry/ServiceRegistry.h"

namespace tenvora {

// The data source, the repository and CheckAppVersionUseCase, lazy singletons in that order.
// Needs the backend client in the registry.
QCoro::Task<> registerAppVersionModule(ServiceRegistry& registry);

}  // namespace tenvora
