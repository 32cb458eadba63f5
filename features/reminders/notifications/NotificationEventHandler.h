/*
 * Ties session events to two injected callbacks, an asynchronous one that schedules and an
 * immediate one that cancels; nothing is listened to before start().
 */
#pragma once
#include <QCoroTask>

#include <functional>
#include <memory>
#include <vector>

#include "core/foundation/Broadcast.h"
#include "core/foundation/EventBus.h"
#include "core/foundation/Result.h"
#include "features/reminders/notifications/NotificationService.h"

namespace tenvora {

// Rebuilds the reminders at login and session refresh, cancels them at logout.
class NotificationEventHandler {
 public:
  using Schedule = std::function<QCoro::Task<VoidResult>()>;  // not immediate
  using Cancel = std::function<VoidResult()>;

  NotificationEventHandler(Schedule schedule, Cancel cancel, std::shared_ptr<EventBus> bus, ConsoleLine console);

  void start();

 private:
  QCoro::Task<> scheduleFor(std::string userId);

  Schedule schedule_;
  Cancel cancel_;
  std::shared_ptr<EventBus> bus_;
  ConsoleLine console_;
  // Non-empty also means that start() has run.
  std::vector<Subscription> subscriptions_;
  // Goes with the handler; a suspended scheduleFor holds it weakly and sees it expire.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace tenvora
