#pragma once

namespace tenvora {

// The Gregorian/Ethiopian switch every date helper reads. Each thread has its own copy, off at start:
// the UI thread follows the settings, a worker sets its copy from its start message.
bool ethiopianCalendarEnabled();
void setEthiopianCalendarEnabled(bool enabled);

}  // namespace tenvora
