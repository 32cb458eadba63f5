/*
 * Session events from the bus become reminder work: login and session refresh run the asynchronous
 * schedule callback, logout runs the cancel callback directly. start() registers the listeners and
 * keeps their handles, and the console tells what happened. A schedule started here may outlast
 * the handler, so code that resumes after it must not count on `this`.
 */
#include "features/reminders/notifications/NotificationEventHandler.h"

#include <utility>

#include "features/auth/domain/AuthEvents.h"

namespace tenvora {

NotificationEventHandler::NotificationEventHandler(Schedule schedule, Cancel cancel, std::shared_ptr<EventBus> bus,
                                                   ConsoleLine console)
    : schedule_(std::move(schedule)), cancel_(std::move(cancel)), bus_(std::move(bus)), console_(std::move(console)) {}

void NotificationEventHandler::start() {
  // A second start() would otherwise register the listeners again and handle each event twice.
  if (!subscriptions_.empty()) return;
  subscriptions_.push_back(bus_->on<UserLoggedInEvent>([this](const UserLoggedInEvent& e) { scheduleFor(e.userId); }));
  subscriptions_.push_back(bus_->on<UserLoggedOutEvent>([this](const UserLoggedOutEvent&) {
    console_("NotificationEventHandler: Canceling notifications for logout");
    const VoidResult r = cancel_();
    console_(r ? QString("NotificationEventHandler: Notifications canceled successfully")
               : "NotificationEventHandler: Failed to cancel notifications: " + QString::fromStdString(r.failure().message));
  }));
  subscriptions_.push_back(bus_->on<SessionRefreshedEvent>([this](const SessionRefreshedEvent&) {
    console_("NotificationEventHandler: Session refreshed, rescheduling notifications.");
    // The lambda captures nothing and takes the callback as a parameter, because a parameter is
    // kept in the coroutine's frame while captures would go with the temporary closure.
    [](Schedule schedule) -> QCoro::Task<> { (void)co_await schedule(); }(schedule_);
  }));
}

QCoro::Task<> NotificationEventHandler::scheduleFor(std::string userId) {
  console_("NotificationEventHandler: Scheduling notifications for user " + QString::fromStdString(userId));
  std::weak_ptr<bool> alive = alive_;
  const ConsoleLine console = console_;
  const VoidResult r = co_await schedule_();
  // The handler went while the schedule ran, so nothing more is reported.
  if (alive.expired()) co_return;
  // A failure is said as one, never as success.
  console(r ? QString("NotificationEventHandler: Notifications scheduled successfully")
            : "NotificationEventHandler: Failed to schedule notifications: " + QString::fromStdString(r.failure().message));
}

}  // namespace tenvora
