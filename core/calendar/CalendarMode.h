#pragma once
#include <functional>

#include "core/foundation/Broadcast.h"

namespace tenvora {

// The Gregorian/Ethiopian switch every date helper reads. Each thread has its own copy, off at start:
// the UI thread follows the settings, a worker sets its copy from its start message.
bool ethiopianCalendarEnabled();
void setEthiopianCalendarEnabled(bool enabled);

// Told (asynchronously) after each real change of the UI thread's switch; a worker's copy tells nobody.
[[nodiscard]] Subscription onCalendarModeChanged(std::function<void()> listener);

}  // namespace tenvora
