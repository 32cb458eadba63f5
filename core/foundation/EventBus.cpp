/*
 * Creates the one shared bus on first use; publishing ignores a null event, logs the type name,
 * then moves the event into the channel.
 */
#include "core/foundation/EventBus.h"

#include "core/foundation/AppLog.h"

namespace tenvora {

std::shared_ptr<EventBus> EventBus::instance() {
  static const auto bus = std::make_shared<EventBus>();
  return bus;
}

void EventBus::publish(std::shared_ptr<const AppEvent> event) {
  if (!event) return;
  consoleLine("EventBus: Publishing " + event->eventTypeName());
  channel_.publish(std::move(event));
}

}  // namespace tenvora
