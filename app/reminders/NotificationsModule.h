#pragma once
#include <memory>

namespace tenvora {

class Clock;
class ServiceRegistry;

// Rent reminders in this build: the desktop notifier over the session bus, the in-app scheduling, the
// settings switch's controls, the account-event handler, the start-up steps, and a new schedule after every
// lease or tenant change and after local midnight. Needs the lease repository, the settings and the event bus.
void registerNotificationsModule(ServiceRegistry& registry, std::shared_ptr<Clock> clock);

}  // namespace tenvora
