#pragma once
#include <cstdint>

#include "core/foundation/DateTime.h"

namespace tenvora {

// Fixed day numbers count 1 January of year 1 (proleptic Gregorian) as day 1.
inline constexpr std::int64_t kUnixEpochFixedDay = 719163;
inline constexpr std::int64_t kEthiopicEpochFixedDay = 2796;

// A date of the Ethiopian calendar: months 1..12 of 30 days, month 13 of 5 days (6 when year % 4 == 3).
struct EthiopianDate {
  int year = 0;
  int month = 1;
  int day = 1;

  static EthiopianDate fromFixedDay(std::int64_t fixedDay);
  // Not validated: a day past its month's end counts on into the following days.
  std::int64_t fixedDay() const;
  // Local midnight of the Gregorian day this date falls on: the same basis as every other built date,
  // so reading it back gives this date again in any time zone.
  DateTime toDateTime() const;

  bool operator==(const EthiopianDate&) const = default;
};

bool isEthiopianLeapYear(int year);
int daysInEthiopianMonth(int year, int month);

// Fixed day of the value's own calendar date (local fields for a local value, UTC fields for a UTC one).
std::int64_t fixedDayOf(const DateTime& value);
// The Ethiopian date of the value's own calendar date; the time of day is ignored.
EthiopianDate toEthiopianDate(const DateTime& value);
// A moment in milliseconds since the epoch, as a local value.
DateTime dateTimeFromMoment(std::int64_t milliseconds);

}  // namespace tenvora
