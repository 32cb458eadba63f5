/*
 * Verifies the conversion between Gregorian and Ethiopian dates, which runs through a continuous
 * day count. A table of known pairs is checked in both directions and in several time zones, then
 * a long run of consecutive days is walked to catch gaps or repeats between the table's entries.
 * The remaining tests pin the origin of the count, the length of the thirteenth month and the
 * conversion of an instant to local time.
 */
#include <gtest/gtest.h>

#include "core/calendar/EthiopianDate.h"
#include "tests/support/CalendarScopes.h"

namespace tenvora {
namespace {

// A Gregorian year, month and day with the Ethiopian date of the same day.
struct Correspondence {
  int gy, gm, gd;
  EthiopianDate ethiopian;
};

// Year starts, the leap day Pagume 6 and the plain Pagume 5 before a year start.
const Correspondence kCorrespondences[] = {
    {2023, 9, 12, {2016, 1, 1}},  {2024, 9, 11, {2017, 1, 1}},  {2025, 9, 11, {2018, 1, 1}},
    {2023, 9, 11, {2015, 13, 6}}, {2023, 9, 10, {2015, 13, 5}}, {2023, 9, 6, {2015, 13, 1}},
    {2024, 9, 10, {2016, 13, 5}}, {2025, 9, 10, {2017, 13, 5}}, {2027, 9, 11, {2019, 13, 6}},
    {2027, 9, 12, {2020, 1, 1}},  {2007, 9, 12, {2000, 1, 1}},  {2024, 1, 1, {2016, 4, 22}},
    {2024, 1, 7, {2016, 4, 28}},  {2024, 2, 29, {2016, 6, 21}}, {2023, 9, 5, {2015, 12, 30}},
};

class EthiopianConversion : public ::testing::TestWithParam<const char*> {};

TEST_P(EthiopianConversion, GregorianAndEthiopianDaysCorrespond) {
  test::TimeZoneScope zone(GetParam());
  for (const auto& c : kCorrespondences) {
    // Names the failing row, since the expectations below are shared by all rows.
    SCOPED_TRACE(testing::Message() << c.gy << "-" << c.gm << "-" << c.gd);
    // Late in the local day and early in the UTC day: only the value's own date counts.
    EXPECT_EQ(toEthiopianDate(DateTime::local(c.gy, c.gm, c.gd, 23, 59)), c.ethiopian);
    EXPECT_EQ(toEthiopianDate(DateTime::local(c.gy, c.gm, c.gd, 0, 30)), c.ethiopian);
    EXPECT_EQ(toEthiopianDate(DateTime::utc(c.gy, c.gm, c.gd, 23, 59)), c.ethiopian);
    // The way back yields local midnight, whatever time the forward conversion was given.
    EXPECT_EQ(c.ethiopian.toDateTime(), DateTime::local(c.gy, c.gm, c.gd));
    EXPECT_EQ(toEthiopianDate(c.ethiopian.toDateTime()), c.ethiopian);
  }
}

INSTANTIATE_TEST_SUITE_P(Zones, EthiopianConversion, ::testing::ValuesIn(test::kTestZones));

TEST(EthiopianDate, FixedDaysOfTheDefinition) {
  EXPECT_EQ(EthiopianDate({1, 1, 1}).fixedDay(), kEthiopicEpochFixedDay);
  EXPECT_EQ(fixedDayOf(DateTime::utc(1970, 1, 1)), kUnixEpochFixedDay);
  // Day 1 of the count is 1 January of year 1, so the count has no day zero at its origin.
  EXPECT_EQ(fixedDayOf(DateTime::utc(1, 1, 1)), 1);
}

TEST(EthiopianDate, EveryDayFollowsItsPredecessor) {
  // Over two and a half centuries: valid fields, consecutive days, 13 months with 5 or 6 days in the last.
  const std::int64_t first = EthiopianDate{1900, 1, 1}.fixedDay();
  EthiopianDate previous = EthiopianDate::fromFixedDay(first);
  ASSERT_EQ(previous, (EthiopianDate{1900, 1, 1}));
  // Each day is judged against the one before it, so a single wrong month length breaks the chain.
  // The assertions are fatal because later days would only repeat the first failure.
  for (std::int64_t f = first + 1; f < first + 365 * 250; ++f) {
    const EthiopianDate e = EthiopianDate::fromFixedDay(f);
    ASSERT_EQ(e.fixedDay(), f);
    const bool sameMonth = e.year == previous.year && e.month == previous.month && e.day == previous.day + 1;
    // A month may end only on its last day: 2016/1/30 is followed by 2016/2/1, never by 2016/1/31.
    const bool nextMonth = e.year == previous.year && e.month == previous.month + 1 && e.day == 1 &&
                           previous.day == daysInEthiopianMonth(previous.year, previous.month);
    const bool nextYear = e.year == previous.year + 1 && e.month == 1 && e.day == 1 && previous.month == 13 &&
                          previous.day == daysInEthiopianMonth(previous.year, 13);
    ASSERT_TRUE(sameMonth || nextMonth || nextYear) << e.year << "/" << e.month << "/" << e.day;
    previous = e;
  }
}

TEST(EthiopianDate, LeapYearsHaveASixthPagume) {
  // The sixth day comes in years that leave 3 when divided by 4: 2015 = 4 * 503 + 3, while 2016
  // leaves 0.
  EXPECT_EQ(daysInEthiopianMonth(2015, 13), 6);
  EXPECT_EQ(daysInEthiopianMonth(2016, 13), 5);
  EXPECT_EQ(daysInEthiopianMonth(2019, 13), 6);
  EXPECT_EQ(daysInEthiopianMonth(2016, 12), 30);
  // An unchecked day counts on: Pagume 6 of a plain year is the next Meskerem 1.
  EXPECT_EQ(EthiopianDate::fromFixedDay(EthiopianDate{2016, 13, 6}.fixedDay()), (EthiopianDate{2017, 1, 1}));
}

TEST(EthiopianDate, MomentsBecomeLocalValues) {
  // POSIX zone strings count west as positive, so "-3" means three hours ahead of UTC and midnight
  // UTC becomes 03:00.
  test::TimeZoneScope zone("<+03>-3");
  const DateTime t = dateTimeFromMoment(DateTime::utc(2023, 9, 12).millisecondsSinceEpoch());
  EXPECT_FALSE(t.isUtc());
  EXPECT_EQ(t.hour(), 3);
  EXPECT_EQ(t.day(), 12);
}

}  // namespace
}  // namespace tenvora
