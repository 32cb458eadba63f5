/*
 * Writes one console line and returns, without reading the registry it is given.
 */
#include "app/lifecycle/BackgroundServices.h"

#include "app/registry/ServiceRegistry.h"
#include "core/foundation/AppLog.h"

namespace tenvora {

void startBackgroundServices(ServiceRegistry&) { consoleLine("🚀 Starting background services..."); }

}  // namespace tenvora
