#pragma once
#include "core/foundation/Clock.h"
#include "core/foundation/DateTime.h"

namespace tenvora {

// Calendar-aware date helpers: each reads ethiopianCalendarEnabled() once per call. Dates stay Gregorian
// date-times; the Ethiopian calendar is only a way of reading and counting them.
//
// Every helper reads the value's own year, month and day (local fields for a local value) and builds
// its results as local values at local midnight of their day (or with the input's time of day where
// noted), in both modes. That one basis makes the results independent of the time zone.

// Now, as a local value.
DateTime todayInCalendar(const Clock& clock = *systemClock());
// Local midnight of day 1 of the current month (Ethiopian month in Ethiopian mode) of the local date.
DateTime startOfCurrentMonth(const Clock& clock = *systemClock());

bool isSameYear(const DateTime& a, const DateTime& b);
bool isSameMonth(const DateTime& a, const DateTime& b);

// Day 1 of the value's year (1 January, or Meskerem 1) at local midnight.
DateTime startOfYear(const DateTime& value);
// The start of the last day of the value's year (31 December, or the last day of month 13), not its end.
DateTime endOfYear(const DateTime& value);

// Months begun from start to end: 0 when end is before start; whole years count 12 in both modes.
int monthsBetween(const DateTime& start, const DateTime& end);

// The value n months later, its time of day kept. Gregorian: the day is lowered to the target month's
// length (31 January + 1 month is the last day of February). Ethiopian: counts 12 months a year and
// never lands in month 13; a date in month 13 first moves to day 1 of month 1 of the next year.
DateTime addMonths(const DateTime& value, int months);

// Day 1 of the month n months away, at local midnight; Ethiopian mode steps through all 13 months.
DateTime changeMonth(const DateTime& value, int months);
// The same month and day n years away at local midnight, the day lowered to the month's length.
DateTime changeYear(const DateTime& value, int years);

}  // namespace tenvora
