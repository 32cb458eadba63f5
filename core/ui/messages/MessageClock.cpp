/*
 * Hands out the installed clock, or the system clock while none is installed; installing null
 * returns to the system clock.
 */
#include "core/ui/messages/MessageClock.h"

namespace tenvora {
namespace {
std::shared_ptr<Clock>& slot() {
  static std::shared_ptr<Clock> clock;
  return clock;
}
}  // namespace

std::shared_ptr<Clock> messageClock() { return slot() ? slot() : systemClock(); }
void setMessageClock(std::shared_ptr<Clock> clock) { slot() = std::move(clock); }

}  // namespace tenvora
