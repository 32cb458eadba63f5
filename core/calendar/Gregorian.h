#pragma once

namespace tenvora {

bool isGregorianLeapYear(int year);
// Days of a Gregorian month (1..12).
int daysInMonth(int year, int month);

}  // namespace tenvora
