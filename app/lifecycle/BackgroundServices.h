#pragma once

namespace tenvora {

class ServiceRegistry;

// The last step of configureDependencies: confirms the background listeners are running. The
// notification event handler subscribes to the event bus when its registrar builds it.
void startBackgroundServices(ServiceRegistry& registry);

}  // namespace tenvora
