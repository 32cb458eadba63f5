/*
 * Checks which month and year a view shows after the user changes calendar. A period containing
 * today leads to the period containing today in the other calendar, while another period is
 * carried over by a day near its middle. Each row gives the period shown before the switch and the
 * expected result of both functions.
 */
#include <gtest/gtest.h>

#include "core/calendar/EthiopianDate.h"
#include "core/calendar/PeriodSwitch.h"
#include "tests/support/CalendarScopes.h"
#include "tests/support/FakeClock.h"

namespace tenvora {
namespace {

// Today is 16 December 2026, Tahsas 7, 2019.
TEST(PeriodSwitch, TheCurrentPeriodStaysCurrentAndAnotherMovesToItsMiddleDay) {
  // The zone comes before the clock, whose fixed time is built from local fields.
  const test::TimeZoneScope zone("<+03>-3");
  const test::FakeClock clock(DateTime::local(2026, 12, 16, 10));
  struct Case {
    const char* name;
    // The calendar being switched to; shown is the start of a period in the other one.
    bool toEthiopian;
    DateTime shown;
    // The month result is the first day of a month. The year result is today for the current year
    // and otherwise the first day of the year.
    DateTime month, year;
  };
  const Case cases[] = {
      {"current Gregorian month and year", true, DateTime::local(2026, 12, 1), EthiopianDate{2019, 4, 1}.toDateTime(),
       DateTime::local(2026, 12, 16)},
      // March 2026 holds 16 March, Megabit 7, 2018; its year is the current one.
      {"an earlier Gregorian month", true, DateTime::local(2026, 3, 1), EthiopianDate{2018, 7, 1}.toDateTime(),
       DateTime::local(2026, 12, 16)},
      // 2 July 2025, the middle of 2025, is in the Ethiopian year 2017.
      {"an earlier Gregorian year", true, DateTime::local(2025, 1, 1), EthiopianDate{2017, 5, 1}.toDateTime(),
       EthiopianDate{2017, 1, 1}.toDateTime()},
      {"current Ethiopian month", false, EthiopianDate{2019, 4, 1}.toDateTime(), DateTime::local(2026, 12, 1),
       DateTime::local(2026, 12, 16)},
      // Pagume 2018 (6 to 10 September 2026) holds 8 September; the year 2018 holds 9 March 2026.
      {"the short thirteenth month", false, EthiopianDate{2018, 13, 1}.toDateTime(), DateTime::local(2026, 9, 1),
       DateTime::local(2026, 1, 1)},
  };
  for (const Case& c : cases) {
    const test::CalendarModeScope calendar(c.toEthiopian);
    // The scope already holds the new mode, and the negated flag passes the former one.
    EXPECT_EQ(monthAfterCalendarSwitch(c.shown, !c.toEthiopian, clock), c.month) << c.name;
    const DateTime year = yearAfterCalendarSwitch(c.shown, !c.toEthiopian, clock);
    // Comparing fields leaves the time of day out of the year check.
    EXPECT_EQ(year.year(), c.year.year()) << c.name;
    EXPECT_EQ(year.month(), c.year.month()) << c.name;
    EXPECT_EQ(year.day(), c.year.day()) << c.name;
  }
}

}  // namespace
}  // namespace tenvora
