/*
 * Works out Gregorian month lengths: February has 29 days in 2000 but 28 in 1900, and an
 * impossible month has 0.
 */
#include "core/calendar/Gregorian.h"

namespace tenvora {

bool isGregorianLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int daysInMonth(int year, int month) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  return month == 2 && isGregorianLeapYear(year) ? 29 : kDays[month - 1];
}

}  // namespace tenvora
