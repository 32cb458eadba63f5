#pragma once
#include <cstdint>

#include <QString>

#include "core/foundation/DateTime.h"
#include "core/ui/pickers/PickerRequest.h"

namespace tenvora {

// A day named in one of the two calendars. Pickers count in fixed day numbers (1 January of year 1
// is day 1) so both calendars share one grid.
struct CalendarDay {
  int year = 1;
  int month = 1;
  int day = 1;
  bool operator==(const CalendarDay&) const = default;
};

int monthsInYear(PickerCalendar calendar);
int daysInCalendarMonth(PickerCalendar calendar, int year, int month);
std::int64_t fixedDayFor(PickerCalendar calendar, const CalendarDay& day);
CalendarDay calendarDayOf(PickerCalendar calendar, std::int64_t fixedDay);

// Local midnight of a fixed day, and the fixed day of a value's own date.
DateTime dateTimeOfFixedDay(std::int64_t fixedDay);
std::int64_t fixedDayOfDate(const DateTime& value);

// 0 Sunday .. 6 Saturday.
int weekdayOfFixedDay(std::int64_t fixedDay);

// The month step of the picker's header: month + delta, through every month of the calendar.
CalendarDay shiftMonth(PickerCalendar calendar, const CalendarDay& month, int delta);

}  // namespace tenvora
