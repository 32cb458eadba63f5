#pragma once
#include <QString>

#include "core/foundation/DateTime.h"

namespace tenvora {

// The labels of a year and of a month with its year, in the active calendar.
struct PeriodTexts {
  // "2025", or the Ethiopian year ("2017" for 10 September 2025).
  static QString yearText(const DateTime& date);
  // "March 2025", or the Ethiopian month's full name and year ("መስከረም 2018").
  static QString monthYearText(const DateTime& date);
};

// Day 1 of month `month` of year `year` of the active calendar, at local midnight.
DateTime firstDayOfCalendarMonth(int year, int month);
// Day 1 of the date's own month in the active calendar.
DateTime firstDayOfMonthOf(const DateTime& date);
// The months of a year in the active calendar: 13 Ethiopian, else 12.
int monthsInCalendarYear();

}  // namespace tenvora
