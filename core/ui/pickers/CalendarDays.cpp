/*
 * Converts days of the Gregorian and Ethiopian calendars to and from one shared fixed day number,
 * with the Gregorian side going through kUnixEpochFixedDay because DateTime counts its days from
 * the Unix epoch.
 */
#include "core/ui/pickers/CalendarDays.h"

#include "core/calendar/EthiopianDate.h"
#include "core/calendar/FloorDivision.h"
#include "core/calendar/Gregorian.h"

namespace tenvora {

int monthsInYear(PickerCalendar calendar) { return calendar == PickerCalendar::ethiopian ? 13 : 12; }

int daysInCalendarMonth(PickerCalendar calendar, int year, int month) {
  return calendar == PickerCalendar::ethiopian ? daysInEthiopianMonth(year, month) : daysInMonth(year, month);
}

std::int64_t fixedDayFor(PickerCalendar calendar, const CalendarDay& day) {
  if (calendar == PickerCalendar::ethiopian) return EthiopianDate{day.year, day.month, day.day}.fixedDay();
  return DateTime::daysFromCivil(day.year, day.month, day.day) + kUnixEpochFixedDay;
}

CalendarDay calendarDayOf(PickerCalendar calendar, std::int64_t fixedDay) {
  if (calendar == PickerCalendar::ethiopian) {
    const EthiopianDate e = EthiopianDate::fromFixedDay(fixedDay);
    return {e.year, e.month, e.day};
  }
  CalendarDay d;
  DateTime::civilFromDays(fixedDay - kUnixEpochFixedDay, d.year, d.month, d.day);
  return d;
}

DateTime dateTimeOfFixedDay(std::int64_t fixedDay) {
  const CalendarDay d = calendarDayOf(PickerCalendar::gregorian, fixedDay);
  return DateTime::local(d.year, d.month, d.day);
}

std::int64_t fixedDayOfDate(const DateTime& value) { return fixedDayOf(value); }

// Day 1 gives 1, a Monday. floorMod keeps days before year 1 within 0..6 too: day -1 gives 6,
// where % would give -1.
int weekdayOfFixedDay(std::int64_t fixedDay) { return static_cast<int>(floorMod<std::int64_t>(fixedDay, 7)); }

// Counts months from year 0 so that one division carries over year ends: Ethiopian 2016 month 13
// plus 1 is 2016 * 13 + 12 + 1 = 26221, which gives year 2017, month 1. The result is on day 1
// whatever day came in.
CalendarDay shiftMonth(PickerCalendar calendar, const CalendarDay& month, int delta) {
  const int perYear = monthsInYear(calendar);
  const int index = month.year * perYear + (month.month - 1) + delta;
  return {floorDiv(index, perYear), floorMod(index, perYear) + 1, 1};
}

}  // namespace tenvora
