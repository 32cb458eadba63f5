#pragma once
#include <QCoroTask>

#include <memory>

#include "app/registry/ServiceRegistry.h"
#include "core/foundation/Clock.h"

namespace tenvora {

// The property and property-log services.
QCoro::Task<> registerPropertyModule(ServiceRegistry& registry, std::shared_ptr<Clock> clock);

}  // namespace tenvora
