#pragma once
#include <QCoroTask>

#include <functional>
#include <memory>

namespace tenvora {

class Clock;
class ServiceRegistry;

// The notification steps of start-up, registered in the service registry by the notifications
// feature. Unregistered, or a member unset, the step is skipped.
struct StartupNotifications {
  std::function<QCoro::Task<bool>()> initialize{};          // true: initialised
  std::function<QCoro::Task<bool>()> requestPermissions{};  // true: granted
  std::function<QCoro::Task<>()> scheduleReminders{};       // for the signed-in user, not immediate
};

// Start-up's notification step, the lifecycle observation and the reminders of a signed-in user,
// in that order. A failing notification step is written and reported, and the lifecycle handler
// starts anyway (the session check on resume depends on it).
QCoro::Task<> runNotificationAndLifecycleStep(ServiceRegistry& registry, std::shared_ptr<Clock> clock);

}  // namespace tenvora
