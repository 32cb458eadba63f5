/*
 * Builds year and month labels and finds the first day of a month. The active calendar is looked
 * up on each call, so a text or date obtained before a calendar switch still belongs to the old
 * one.
 */
#include "core/calendar/PeriodTexts.h"

#include "core/calendar/CalendarMode.h"
#include "core/calendar/EthiopianDate.h"
#include "core/calendar/MonthNames.h"

namespace tenvora {

QString PeriodTexts::yearText(const DateTime& date) {
  if (ethiopianCalendarEnabled()) return QString::number(toEthiopianDate(date).year);
  return QString::number(date.year());
}

QString PeriodTexts::monthYearText(const DateTime& date) {
  if (ethiopianCalendarEnabled()) {
    const EthiopianDate e = toEthiopianDate(date);
    // Months 1..13 map to themselves and 14 wraps to 1. Month 0 stays 0 and has no name, so the
    // label falls back to the number.
    QString name = ethiopianMonthName((e.month - 1) % 13 + 1);
    if (name.isEmpty()) name = QString::number(e.month);
    return name + ' ' + QString::number(e.year);
  }
  return gregorianMonthName(date.month()) + ' ' + QString::number(date.year());
}

DateTime firstDayOfCalendarMonth(int year, int month) {
  if (ethiopianCalendarEnabled()) return EthiopianDate{year, month, 1}.toDateTime();
  return DateTime::local(year, month, 1);
}

DateTime firstDayOfMonthOf(const DateTime& date) {
  if (ethiopianCalendarEnabled()) {
    const EthiopianDate e = toEthiopianDate(date);
    // Ethiopian months begin on other days than Gregorian ones: 20 September 2025 gives 11
    // September, not 1 September.
    return EthiopianDate{e.year, e.month, 1}.toDateTime();
  }
  return DateTime::local(date.year(), date.month(), 1);
}

int monthsInCalendarYear() { return ethiopianCalendarEnabled() ? 13 : 12; }

}  // namespace tenvora
