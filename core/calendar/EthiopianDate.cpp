/*
 * Converts between Ethiopian dates and fixed day numbers, through which conversions to and from
 * DateTime pass. fixedOf holds the calendar's arithmetic, and fromFixedDay inverts it by finding
 * the year first, then month and day from what remains.
 */
#include "core/calendar/EthiopianDate.h"

#include "core/calendar/FloorDivision.h"

namespace tenvora {
namespace {
// The epoch shifted by one year and one month, so that year, month and day enter unreduced.
constexpr std::int64_t kFixedDayBase = kEthiopicEpochFixedDay - 1 - 365 - 30;

std::int64_t fixedOf(std::int64_t year, std::int64_t month, std::int64_t day) {
  // The year / 4 term adds the leap day after each year with year % 4 == 3. Year 1, month 1, day 1
  // gives 2400 + 365 + 0 + 30 + 1 = 2796, the epoch.
  return kFixedDayBase + 365 * year + floorDiv<std::int64_t>(year, 4) + 30 * month + day;
}
}  // namespace

EthiopianDate EthiopianDate::fromFixedDay(std::int64_t fixed) {
  // Fixed day 2795 gives 1459 / 1461, year 0, then month 13 and day 5.
  const std::int64_t year = floorDiv<std::int64_t>(4 * fixed - 9721, 1461);
  const std::int64_t month = floorDiv<std::int64_t>(fixed - fixedOf(year, 1, 1), 30) + 1;
  const std::int64_t day = fixed - fixedOf(year, month, 0);
  return {static_cast<int>(year), static_cast<int>(month), static_cast<int>(day)};
}

std::int64_t EthiopianDate::fixedDay() const { return fixedOf(year, month, day); }

DateTime EthiopianDate::toDateTime() const {
  int y = 0, m = 0, d = 0;
  DateTime::civilFromDays(fixedDay() - kUnixEpochFixedDay, y, m, d);
  return DateTime::local(y, m, d);
}

// The added 4 keeps the remainder positive for negative years: -1 gives 3, a leap year.
bool isEthiopianLeapYear(int year) { return ((year % 4) + 4) % 4 == 3; }

int daysInEthiopianMonth(int year, int month) {
  if (month >= 1 && month <= 12) return 30;
  if (month == 13) return isEthiopianLeapYear(year) ? 6 : 5;
  return 0;
}

std::int64_t fixedDayOf(const DateTime& value) {
  return DateTime::daysFromCivil(value.year(), value.month(), value.day()) + kUnixEpochFixedDay;
}

EthiopianDate toEthiopianDate(const DateTime& value) { return EthiopianDate::fromFixedDay(fixedDayOf(value)); }

DateTime dateTimeFromMoment(std::int64_t milliseconds) {
  return DateTime::fromMillisecondsSinceEpoch(milliseconds, true).toLocal();
}

}  // namespace tenvora
