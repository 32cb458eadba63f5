/*
 * Carries the month or year a view shows over into the newly active calendar. The period is first
 * measured in the calendar it was chosen in, which tells whether it holds today and which day is
 * its middle. That day is then placed in the active calendar, so the switch must already have
 * happened when these functions run.
 */
#include "core/calendar/PeriodSwitch.h"

#include "core/calendar/DateArithmetic.h"
#include "core/calendar/EthiopianDate.h"
#include "core/calendar/Gregorian.h"
#include "core/calendar/PeriodTexts.h"

namespace tenvora {
namespace {

struct OldPeriod {
  bool current = false;
  DateTime middle;
};

OldPeriod oldMonth(const DateTime& month, bool wasEthiopian, const DateTime& today) {
  if (wasEthiopian) {
    const EthiopianDate e = toEthiopianDate(month), now = toEthiopianDate(today);
    const EthiopianDate first{e.year, e.month, 1};
    // Half the length is added to day 1: a month of 30 days gives day 16, one of 5 days gives day
    // 3.
    const std::int64_t middle = first.fixedDay() + daysInEthiopianMonth(e.year, e.month) / 2;
    return {now.year == e.year && now.month == e.month, EthiopianDate::fromFixedDay(middle).toDateTime()};
  }
  const int year = month.year(), m = month.month();
  return {today.year() == year && today.month() == m, DateTime::local(year, m, 1 + daysInMonth(year, m) / 2)};
}

OldPeriod oldYear(const DateTime& value, bool wasEthiopian, const DateTime& today) {
  if (wasEthiopian) {
    const int year = toEthiopianDate(value).year;
    const std::int64_t first = EthiopianDate{year, 1, 1}.fixedDay();
    // The distance between two New Year days already includes a leap day, so no separate leap rule
    // is needed.
    const std::int64_t length = EthiopianDate{year + 1, 1, 1}.fixedDay() - first;
    return {toEthiopianDate(today).year == year, EthiopianDate::fromFixedDay(first + length / 2).toDateTime()};
  }
  const int year = value.year();
  // 2 July: day 183 of 365 or 366.
  return {today.year() == year, DateTime::local(year, 7, 2)};
}

}  // namespace

DateTime monthAfterCalendarSwitch(const DateTime& month, bool wasEthiopian, const Clock& clock) {
  const OldPeriod old = oldMonth(month, wasEthiopian, todayInCalendar(clock));
  // Today has to win over the middle day. On 5 March 2025 the Gregorian month's middle, 16 March,
  // lies in the Ethiopian month that starts on 10 March, one month after today's.
  return old.current ? startOfCurrentMonth(clock) : firstDayOfMonthOf(old.middle);
}

DateTime yearAfterCalendarSwitch(const DateTime& year, bool wasEthiopian, const Clock& clock) {
  const DateTime today = todayInCalendar(clock);
  const OldPeriod old = oldYear(year, wasEthiopian, today);
  return old.current ? today : startOfYear(old.middle);
}

}  // namespace tenvora
