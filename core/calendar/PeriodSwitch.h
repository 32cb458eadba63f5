#pragma once
#include "core/foundation/Clock.h"
#include "core/foundation/DateTime.h"

namespace tenvora {

// The period a view shows once the calendar has switched (the active calendar is the new one; the
// period was chosen in the other). The current month or year stays current; any other becomes the
// new calendar's period that holds the old period's middle day.
DateTime monthAfterCalendarSwitch(const DateTime& month, bool wasEthiopian, const Clock& clock);
DateTime yearAfterCalendarSwitch(const DateTime& year, bool wasEthiopian, const Clock& clock);

}  // namespace tenvora
