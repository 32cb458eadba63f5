#pragma once
#include <memory>

#include "core/foundation/Clock.h"

namespace tenvora {

// The clock that message timers count with; tests install a fake one.
std::shared_ptr<Clock> messageClock();
void setMessageClock(std::shared_ptr<Clock> clock);

}  // namespace tenvora
