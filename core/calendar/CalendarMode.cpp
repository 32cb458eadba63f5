#include "core/calendar/CalendarMode.h"

namespace tenvora {
namespace {
thread_local bool calendarFlag = false;
}

bool ethiopianCalendarEnabled() { return calendarFlag; }

void setEthiopianCalendarEnabled(bool enabled) { calendarFlag = enabled; }

}  // namespace tenvora
