#include "core/calendar/DateArithmetic.h"

#include <algorithm>
#include <cstdint>

#include "core/calendar/CalendarMode.h"
#include "core/calendar/EthiopianDate.h"
#include "core/calendar/FloorDivision.h"
#include "core/calendar/Gregorian.h"

namespace tenvora {
namespace {
DateTime withTimeOf(const DateTime& day, const DateTime& time) {
  return DateTime::local(day.year(), day.month(), day.day(), time.hour(), time.minute(), time.second(),
                         time.millisecond(), time.microsecond());
}

struct YearMonthDay {
  int year;
  int month;
  int day;
};

// Whether `a` comes before `b`. Two times of one kind more than two days apart on the wall clock are in
// that order as instants too (no zone moves its clock by as much), so the time zone is asked only for
// local times close together.
bool comesBefore(const DateTime& a, const DateTime& b) {
  if (a.isUtc() == b.isUtc()) {
    const auto wall = [](const DateTime& t) {
      return DateTime::daysFromCivil(t.year(), t.month(), t.day()) * 86'400'000'000LL +
             ((t.hour() * 60LL + t.minute()) * 60 + t.second()) * 1'000'000LL + t.millisecond() * 1000LL +
             t.microsecond();
    };
    const std::int64_t x = wall(a), y = wall(b);
    if (a.isUtc() || x - y > 2 * 86'400'000'000LL || y - x > 2 * 86'400'000'000LL) return x < y;
  }
  return a.isBefore(b);
}

YearMonthDay fieldsOf(const DateTime& value, bool ethiopian) {
  if (!ethiopian) return {value.year(), value.month(), value.day()};
  const EthiopianDate e = toEthiopianDate(value);
  return {e.year, e.month, e.day};
}
}  // namespace

DateTime todayInCalendar(const Clock& clock) { return clock.now(); }

DateTime startOfCurrentMonth(const Clock& clock) {
  const DateTime now = clock.now();
  if (!ethiopianCalendarEnabled()) return DateTime::local(now.year(), now.month(), 1);
  const EthiopianDate e = toEthiopianDate(now);
  return EthiopianDate{e.year, e.month, 1}.toDateTime();
}

bool isSameYear(const DateTime& a, const DateTime& b) {
  // Gregorian: the years alone, each worked out once (a report asks this of every payment).
  if (!ethiopianCalendarEnabled()) return a.year() == b.year();
  return fieldsOf(a, true).year == fieldsOf(b, true).year;
}

bool isSameMonth(const DateTime& a, const DateTime& b) {
  if (!ethiopianCalendarEnabled()) return a.year() == b.year() && a.month() == b.month();
  const YearMonthDay x = fieldsOf(a, true);
  const YearMonthDay y = fieldsOf(b, true);
  return x.year == y.year && x.month == y.month;
}

DateTime startOfYear(const DateTime& value) {
  if (!ethiopianCalendarEnabled()) return DateTime::local(value.year(), 1, 1);
  return EthiopianDate{toEthiopianDate(value).year, 1, 1}.toDateTime();
}

DateTime endOfYear(const DateTime& value) {
  if (!ethiopianCalendarEnabled()) return DateTime::local(value.year(), 12, 31);
  // Calendar days, not 24 hours: a daylight-saving change must not move the result off midnight.
  return EthiopianDate{toEthiopianDate(value).year + 1, 1, 1}.toDateTime().addDays(-1);
}

int monthsBetween(const DateTime& start, const DateTime& end) {
  const bool ethiopian = ethiopianCalendarEnabled();
  if (comesBefore(end, start)) return 0;
  const YearMonthDay a = fieldsOf(start, ethiopian);
  const YearMonthDay b = fieldsOf(end, ethiopian);
  return (b.year - a.year) * 12 + (b.month - a.month) + (b.day > a.day ? 1 : 0);
}

DateTime addMonths(const DateTime& value, int months) {
  if (!ethiopianCalendarEnabled()) {
    const int k = value.month() - 1 + months;
    const int year = value.year() + floorDiv(k, 12);
    const int month = floorMod(k, 12) + 1;
    // Clamped, so a schedule from the 31st has one due date in every month.
    const int day = std::min(value.day(), daysInMonth(year, month));
    return withTimeOf(DateTime::local(year, month, day), value);
  }
  const EthiopianDate e = toEthiopianDate(value);
  int baseYear = e.year, baseMonth = e.month, day = e.day;
  if (e.month == 13) {
    baseYear = e.year + 1;
    baseMonth = 1;
    day = 1;
  }
  const int k = baseMonth - 1 + months;
  const EthiopianDate target{baseYear + floorDiv(k, 12), floorMod(k, 12) + 1, day};
  return withTimeOf(target.toDateTime(), value);
}

DateTime changeMonth(const DateTime& value, int months) {
  if (!ethiopianCalendarEnabled()) return DateTime::local(value.year(), value.month() + months, 1);
  const EthiopianDate e = toEthiopianDate(value);
  const int k = e.month - 1 + months;
  return EthiopianDate{e.year + floorDiv(k, 13), floorMod(k, 13) + 1, 1}.toDateTime();
}

DateTime changeYear(const DateTime& value, int years) {
  if (!ethiopianCalendarEnabled()) {
    const int year = value.year() + years;
    return DateTime::local(year, value.month(), std::min(value.day(), daysInMonth(year, value.month())));
  }
  const EthiopianDate e = toEthiopianDate(value);
  const int year = e.year + years;
  return EthiopianDate{year, e.month, std::min(e.day, daysInEthiopianMonth(year, e.month))}.toDateTime();
}

}  // namespace tenvora
