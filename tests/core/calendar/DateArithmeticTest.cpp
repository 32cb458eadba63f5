/*
 * Checks month and year arithmetic in the Gregorian and the Ethiopian calendar, with the table
 * tests repeated in each test time zone. The fixtures set the zone and then the calendar mode
 * before a test body runs, and the bodies build their dates afterwards, so local dates belong to
 * the zone under test. Two kinds of step are kept apart: addMonths counts twelve months a year and
 * keeps the time, while changeMonth walks the calendar's own months and lands on the first day.
 * The calendar mode is a flag per thread.
 */
#include <gtest/gtest.h>

#include <thread>

#include "core/calendar/DateArithmetic.h"
#include "core/calendar/DateDisplay.h"
#include "core/calendar/EthiopianDate.h"
#include "tests/support/CalendarScopes.h"
#include "tests/support/FakeClock.h"

namespace tenvora {
namespace {

DateTime eth(int y, int m, int d) { return EthiopianDate{y, m, d}.toDateTime(); }
// Builds the time from calendar fields instead of adding hours to midnight, which could give
// another hour on a day when the clocks change.
DateTime withTime(const DateTime& day, int hour, int minute) {
  return DateTime::local(day.year(), day.month(), day.day(), hour, minute);
}

// Every table runs in each test zone.
class InZone : public ::testing::TestWithParam<const char*> {
 protected:
  // Set while the fixture is constructed, before the mode member of the derived class, and undone
  // after it.
  test::TimeZoneScope zone{GetParam()};
};

class GregorianMode : public InZone {
 protected:
  test::CalendarModeScope mode{false};
};

class EthiopianMode : public InZone {
 protected:
  test::CalendarModeScope mode{true};
};

// Each TEST_P of the fixture runs once for every entry of kTestZones.
INSTANTIATE_TEST_SUITE_P(Zones, GregorianMode, ::testing::ValuesIn(test::kTestZones));
INSTANTIATE_TEST_SUITE_P(Zones, EthiopianMode, ::testing::ValuesIn(test::kTestZones));

struct Step {
  DateTime from;
  int n;
  DateTime expected;
};

// The day is kept where the target month has it and lowered to the month's last day otherwise. 31
// January 2024 plus 1 gives 29 February, but plus 2 gives 31 March, because the clamp works from
// the starting day and not from a month passed on the way.
TEST_P(GregorianMode, AddMonthsKeepsTheTimeAndClampsToTheMonthEnd) {
  const Step steps[] = {
      {DateTime::local(2024, 1, 31, 10, 15, 30, 123, 456), 1, DateTime::local(2024, 2, 29, 10, 15, 30, 123, 456)},
      {DateTime::local(2024, 1, 31, 10, 15, 30, 123, 456), 2, DateTime::local(2024, 3, 31, 10, 15, 30, 123, 456)},
      {DateTime::local(2023, 1, 31), 1, DateTime::local(2023, 2, 28)},
      {DateTime::local(2024, 3, 31), 1, DateTime::local(2024, 4, 30)},
      {DateTime::local(2024, 11, 15, 18, 45), 3, DateTime::local(2025, 2, 15, 18, 45)},
      {DateTime::local(2024, 12, 31), 2, DateTime::local(2025, 2, 28)},
      {DateTime::local(2024, 2, 29), 12, DateTime::local(2025, 2, 28)},
      {DateTime::local(2024, 2, 29), 48, DateTime::local(2028, 2, 29)},
      {DateTime::local(2024, 5, 20, 7), 0, DateTime::local(2024, 5, 20, 7)},
      // Own fields of a UTC value, returned as the same fields in local time.
      {DateTime::utc(2024, 1, 31, 23, 0), 1, DateTime::local(2024, 2, 29, 23, 0)},
  };
  for (const auto& s : steps) {
    EXPECT_EQ(addMonths(s.from, s.n), s.expected) << s.from.toIso8601() << " + " << s.n;
  }
}

TEST_P(GregorianMode, AScheduleFromThe31stHasOneDueDateEveryMonth) {
  const DateTime start = DateTime::local(2024, 1, 31);
  for (int n = 0; n < 24; ++n) {
    const DateTime due = addMonths(start, n);
    // Each due date is counted from the start, not from the previous one, which would stay on the
    // 29th after February. For n = 1 the span from 1 January to 29 February is one full month and
    // a started one, so 2.
    EXPECT_EQ(monthsBetween(DateTime::local(2024, 1, 1), due), n + 1) << due.toIso8601();
    EXPECT_FALSE(isSameMonth(due, addMonths(start, n + 1)));
  }
}

struct Span {
  DateTime start;
  DateTime end;
  int months;
};

// A month begun counts as a whole one: 15 January to 15 February is 1, and one day more makes 2.
// Equal or reversed dates give 0. The time of day is ignored, so 23:00 to 01:00 on the same two
// days is still 1.
TEST_P(GregorianMode, MonthsBetweenCountsStartedMonths) {
  const Span spans[] = {
      {DateTime::local(2024, 1, 15), DateTime::local(2024, 2, 15), 1},
      {DateTime::local(2024, 1, 15), DateTime::local(2024, 2, 16), 2},
      {DateTime::local(2024, 1, 15), DateTime::local(2024, 1, 16), 1},
      {DateTime::local(2024, 1, 15), DateTime::local(2024, 1, 15), 0},
      {DateTime::local(2024, 2, 15), DateTime::local(2024, 1, 15), 0},
      {DateTime::local(2024, 1, 15, 23), DateTime::local(2024, 2, 15, 1), 1},
      {DateTime::local(2023, 12, 20), DateTime::local(2024, 1, 20), 1},
      {DateTime::local(2023, 11, 30), DateTime::local(2024, 2, 29), 3},
      {DateTime::local(2023, 1, 1), DateTime::local(2024, 1, 1), 12},
  };
  for (const auto& s : spans) {
    EXPECT_EQ(monthsBetween(s.start, s.end), s.months) << s.start.toIso8601() << " .. " << s.end.toIso8601();
  }
}

// changeMonth drops the day and the time, so 31 January needs no clamping on its way to February.
// changeYear keeps the day, lowers 29 February to the 28th in a common year, and also drops the
// time.
TEST_P(GregorianMode, MonthAndYearNavigation) {
  EXPECT_EQ(changeMonth(DateTime::local(2024, 1, 31, 15), 1), DateTime::local(2024, 2, 1));
  EXPECT_EQ(changeMonth(DateTime::local(2024, 12, 15), 1), DateTime::local(2025, 1, 1));
  EXPECT_EQ(changeMonth(DateTime::local(2024, 1, 15), -1), DateTime::local(2023, 12, 1));
  EXPECT_EQ(changeMonth(DateTime::local(2024, 1, 15), -13), DateTime::local(2022, 12, 1));
  EXPECT_EQ(changeYear(DateTime::local(2024, 2, 29, 9), 1), DateTime::local(2025, 2, 28));
  EXPECT_EQ(changeYear(DateTime::local(2024, 2, 29), 4), DateTime::local(2028, 2, 29));
  EXPECT_EQ(changeYear(DateTime::local(2024, 7, 10), -3), DateTime::local(2021, 7, 10));
}

TEST_P(GregorianMode, YearBoundsAndComparisons) {
  const DateTime mid = DateTime::local(2024, 6, 15, 13, 30);
  EXPECT_EQ(startOfYear(mid), DateTime::local(2024, 1, 1));
  // The end of the year is midnight at the start of its last day, so a later hour of 31 December
  // compares greater than it.
  EXPECT_EQ(endOfYear(mid), DateTime::local(2024, 12, 31));
  EXPECT_TRUE(isSameYear(DateTime::local(2024, 1, 1), DateTime::local(2024, 12, 31, 23, 59)));
  EXPECT_FALSE(isSameYear(DateTime::local(2024, 12, 31, 23, 59), DateTime::local(2025, 1, 1)));
  EXPECT_TRUE(isSameMonth(DateTime::local(2024, 2, 1), DateTime::local(2024, 2, 29, 23)));
  EXPECT_FALSE(isSameMonth(DateTime::local(2024, 2, 1), DateTime::local(2025, 2, 1)));
}

TEST_P(GregorianMode, CurrentMonthFollowsTheLocalDate) {
  test::FakeClock clock;
  // Half past midnight on the first is still 29 February in UTC for zones further east, so a month
  // taken from the UTC date would be wrong.
  clock.set(DateTime::local(2024, 3, 1, 0, 30));
  EXPECT_EQ(startOfCurrentMonth(clock), DateTime::local(2024, 3, 1));
  EXPECT_EQ(todayInCalendar(clock), DateTime::local(2024, 3, 1, 0, 30));
}

// Month 13 is skipped in the count: 12/15 plus 1 is 1/15 of the next year. A start inside month 13
// is first moved to day 1 of the next year, even for 0 months, so 2015/13/6 plus 2 gives 2016/3/1.
TEST_P(EthiopianMode, AddMonthsCountsTwelveMonthsAndKeepsTheTime) {
  const Step steps[] = {
      {eth(2016, 12, 15), 1, eth(2017, 1, 15)},
      {eth(2015, 13, 3), 0, eth(2016, 1, 1)},
      {eth(2015, 13, 6), 2, eth(2016, 3, 1)},
      {eth(2016, 1, 30), 1, eth(2016, 2, 30)},
      {eth(2016, 11, 30), 2, eth(2017, 1, 30)},
      {eth(2016, 5, 10), 24, eth(2018, 5, 10)},
      // 01:30 of 1 January 2024 (Tahsas 22) lies in the previous UTC day east of UTC.
      {DateTime::local(2024, 1, 1, 1, 30), 1, withTime(eth(2016, 5, 22), 1, 30)},
      // Late evening lies in the next UTC day west of UTC.
      {DateTime::local(2024, 1, 1, 22, 15), 1, withTime(eth(2016, 5, 22), 22, 15)},
  };
  for (const auto& s : steps) {
    EXPECT_EQ(addMonths(s.from, s.n), s.expected) << s.from.toIso8601() << " + " << s.n;
  }
}

// Days of month 13 count as the first day of the next year. So 13/1 to 1/1 is 0, and 12/10 to 13/3
// is 1. The last two rows start on 4/22: 31 January is 5/22, exactly one month on, and 1 February
// is 5/23, which starts a second.
TEST_P(EthiopianMode, MonthsBetweenCountsTwelveMonthsAYear) {
  const Span spans[] = {
      {eth(2016, 12, 10), eth(2016, 13, 3), 1},
      {eth(2016, 13, 1), eth(2017, 1, 1), 0},
      {eth(2016, 1, 1), eth(2017, 1, 1), 12},
      {eth(2016, 12, 20), eth(2017, 1, 21), 2},
      {eth(2016, 3, 10), eth(2016, 3, 11), 1},
      {eth(2016, 3, 11), eth(2016, 3, 10), 0},
      {DateTime::local(2024, 1, 1, 1), DateTime::local(2024, 1, 31, 2), 1},
      {DateTime::local(2024, 1, 1, 1), DateTime::local(2024, 2, 1, 2), 2},
  };
  for (const auto& s : spans) {
    EXPECT_EQ(monthsBetween(s.start, s.end), s.months) << s.start.toIso8601() << " .. " << s.end.toIso8601();
  }
}

// Here month 13 is a stop of its own, so a year is 13 steps. Going back 27 from 2016/1 takes two
// years, to 2014/1, and one step more, to 2013/13.
TEST_P(EthiopianMode, MonthNavigationStepsThroughThirteenMonths) {
  EXPECT_EQ(changeMonth(eth(2016, 12, 14), 1), eth(2016, 13, 1));
  EXPECT_EQ(changeMonth(eth(2016, 13, 5), 1), eth(2017, 1, 1));
  EXPECT_EQ(changeMonth(eth(2016, 1, 20), -1), eth(2015, 13, 1));
  EXPECT_EQ(changeMonth(eth(2016, 1, 20), 13), eth(2017, 1, 1));
  EXPECT_EQ(changeMonth(eth(2016, 1, 20), -27), eth(2013, 13, 1));

  // Stepping from a result again never sticks on a month nor skips one.
  DateTime month = eth(2015, 12, 1);
  // Thirty steps from month 12 of 2015 cross month 13 three times, at steps 1, 14 and 27. Each
  // step must also be undone by a step back.
  for (int step = 1; step <= 30; ++step) {
    const DateTime next = changeMonth(month, 1);
    const EthiopianDate was = toEthiopianDate(month);
    const EthiopianDate is = toEthiopianDate(next);
    ASSERT_EQ(is.day, 1);
    ASSERT_EQ(is.month, was.month == 13 ? 1 : was.month + 1) << formatAppDate(next).toStdString();
    ASSERT_EQ(changeMonth(next, -1), month);
    month = next;
  }
}

// Month 13 has six days in 2015 and 2019 but five in 2016. So 2015/13/6 plus one year becomes
// 2016/13/5, which is 10 September 2024, while plus four years keeps day 6.
TEST_P(EthiopianMode, YearNavigationLowersPagumeSix) {
  EXPECT_EQ(changeYear(eth(2015, 13, 6), 1), DateTime::local(2024, 9, 10));
  EXPECT_EQ(changeYear(eth(2015, 13, 6), 4), eth(2019, 13, 6));
  EXPECT_EQ(changeYear(DateTime::local(2024, 1, 1, 17), -1), eth(2015, 4, 22));
}

TEST_P(EthiopianMode, YearBoundsAndComparisons) {
  // The year 2016 begins on 12 September, because the sixth day of month 13 in 2015 falls on the
  // 11th.
  const DateTime newYear = DateTime::local(2023, 9, 12);
  EXPECT_EQ(startOfYear(DateTime::local(2024, 1, 1, 1)), newYear);
  EXPECT_EQ(startOfYear(DateTime::local(2024, 9, 10, 23, 30)), newYear);
  EXPECT_EQ(startOfYear(newYear), newYear);
  EXPECT_EQ(endOfYear(DateTime::local(2024, 1, 1)), DateTime::local(2024, 9, 10));
  EXPECT_EQ(endOfYear(DateTime::local(2023, 1, 1)), DateTime::local(2023, 9, 11));
  EXPECT_FALSE(isSameYear(DateTime::local(2023, 9, 11, 23), DateTime::local(2023, 9, 12, 0, 30)));
  EXPECT_TRUE(isSameYear(DateTime::local(2023, 9, 12), DateTime::local(2024, 9, 10, 23)));
  // Month 13 of 2015 runs from 6 to 11 September 2023, so the 5th still belongs to month 12.
  EXPECT_TRUE(isSameMonth(DateTime::local(2023, 9, 6), DateTime::local(2023, 9, 11)));
  EXPECT_FALSE(isSameMonth(DateTime::local(2023, 9, 5), DateTime::local(2023, 9, 6)));
}

TEST_P(EthiopianMode, CurrentMonthFollowsTheLocalDate) {
  test::FakeClock clock;
  // Just after local midnight on Meskerem 1: still Pagume in UTC east of it.
  clock.set(DateTime::local(2023, 9, 12, 1, 30));
  EXPECT_EQ(startOfCurrentMonth(clock), DateTime::local(2023, 9, 12));
  // Late on Pagume 6: already Meskerem in UTC west of it.
  clock.set(DateTime::local(2023, 9, 11, 22, 0));
  EXPECT_EQ(startOfCurrentMonth(clock), eth(2015, 13, 1));
  EXPECT_EQ(todayInCalendar(clock), DateTime::local(2023, 9, 11, 22, 0));
}

TEST(CalendarMode, EachThreadHasItsOwnFlag) {
  test::CalendarModeScope mode(true);
  // Starts as true, so the check below fails if the worker inherits the flag of this thread.
  bool seenInWorker = true;
  std::thread worker([&] {
    seenInWorker = ethiopianCalendarEnabled();
    setEthiopianCalendarEnabled(true);
  });
  // The join must come before seenInWorker is read, since the plain bool is written by the other
  // thread.
  worker.join();
  EXPECT_FALSE(seenInWorker);
  EXPECT_TRUE(ethiopianCalendarEnabled());
}

}  // namespace
}  // namespace tenvora
