/*
 * Checks the date text shown to users in both calendars by fixing the calendar mode with a scope
 * object and then comparing the formatters' output with literal UTF-8 strings. The mode has to be
 * set before formatting, because the calls receive no calendar argument. The parameterized tests
 * repeat every case in each test time zone, so a date shifted by zone conversion would show up.
 */
#include <gtest/gtest.h>

#include "core/calendar/DateDisplay.h"
#include "core/calendar/EthiopianDate.h"
#include "core/calendar/MonthNames.h"
#include "tests/support/CalendarScopes.h"

namespace tenvora {
namespace {

QString u(const char* text) { return QString::fromUtf8(text); }

// The zone is a member, so it is in force before the test body builds its local DateTime values.
class DateText : public ::testing::TestWithParam<const char*> {
 protected:
  test::TimeZoneScope zone{GetParam()};
};

INSTANTIATE_TEST_SUITE_P(Zones, DateText, ::testing::ValuesIn(test::kTestZones));

struct Shown {
  DateTime value;
  std::optional<int> length;
  const char* text;
};

TEST_P(DateText, GregorianIgnoresTimeAndLength) {
  test::CalendarModeScope mode(false);
  const Shown cases[] = {
      {DateTime::local(2024, 1, 5, 0, 30), std::nullopt, "Jan 5, 2024"},
      {DateTime::local(2024, 1, 5, 23, 30), std::nullopt, "Jan 5, 2024"},
      {DateTime::local(2024, 1, 5, 23, 30), 3, "Jan 5, 2024"},
      {DateTime::utc(2024, 1, 5, 23, 30), std::nullopt, "Jan 5, 2024"},
      {DateTime::local(2023, 12, 31), 1, "Dec 31, 2023"},
      {DateTime::local(2024, 9, 12), std::nullopt, "Sep 12, 2024"},
  };
  // The UTC 23:30 case still reads Jan 5 in every zone, so the value's own date is printed without
  // conversion.
  for (const auto& c : cases) EXPECT_EQ(formatAppDate(c.value, c.length), u(c.text)) << c.text;
  EXPECT_EQ(formatDateRange(DateTime::local(2024, 1, 1), DateTime::local(2024, 1, 31)),
            u("Jan 1, 2024 - Jan 31, 2024"));
}

// No length gives the full name. A length cuts a separate short spelling, so month 13 starts with
// ጷ in full but with ጳ when cut, and month 3 changes from ኅዳር to ህዳ.
TEST_P(DateText, EthiopianFullAndAbbreviatedNames) {
  test::CalendarModeScope mode(true);
  const Shown cases[] = {
      {DateTime::local(2023, 9, 12), std::nullopt, "መስከረም 1, 2016"},
      {DateTime::local(2023, 9, 12, 23, 45), 3, "መስከ 1, 2016"},
      {DateTime::local(2023, 9, 12, 0, 15), std::nullopt, "መስከረም 1, 2016"},
      {DateTime::local(2023, 9, 11), std::nullopt, "ጷጉሜን 6, 2015"},
      {DateTime::local(2023, 9, 11), 2, "ጳጉ 6, 2015"},
      {DateTime::local(2023, 9, 11), 3, "ጳጉሜ 6, 2015"},
      {EthiopianDate{2016, 3, 14}.toDateTime(), std::nullopt, "ኅዳር 14, 2016"},
      {EthiopianDate{2016, 3, 14}.toDateTime(), 2, "ህዳ 14, 2016"},
      {DateTime::local(2024, 1, 1), std::nullopt, "ታኅሳስ 22, 2016"},
      {EthiopianDate{2016, 11, 3}.toDateTime(), 0, "ሀ 3, 2016"},
  };
  for (const auto& c : cases) EXPECT_EQ(formatAppDate(c.value, c.length), u(c.text)) << c.text;
  EXPECT_EQ(formatDateRange(EthiopianDate{2016, 1, 1}.toDateTime(), EthiopianDate{2016, 13, 5}.toDateTime()),
            u("መስከረም 1, 2016 - ጷጉሜን 5, 2016"));
}

TEST(MonthNameOf, CutsEthiopianNamesByCharacter) {
  test::CalendarModeScope mode(true);
  const DateTime meskerem = DateTime::local(2023, 9, 20);
  // The length is clamped between one character and the whole name: 0 and -4 both leave መ, and 40
  // returns all five characters.
  EXPECT_EQ(monthNameOf(meskerem, 2), u("መስ"));
  EXPECT_EQ(monthNameOf(meskerem, 0), u("መ"));
  EXPECT_EQ(monthNameOf(meskerem, -4), u("መ"));
  EXPECT_EQ(monthNameOf(meskerem, 40), u("መስከረም"));
  EXPECT_EQ(monthNameOf(DateTime::local(2023, 9, 6), 3), u("ጳጉሜ"));
}

TEST(MonthNameOf, GregorianIsAlwaysThreeLetters) {
  test::CalendarModeScope mode(false);
  for (int length : {-1, 0, 2, 3, 10}) EXPECT_EQ(monthNameOf(DateTime::local(2024, 2, 10), length), u("Feb"));
}

TEST(MonthNames, BothCalendarsInFull) {
  EXPECT_EQ(gregorianMonthName(1), u("January"));
  EXPECT_EQ(gregorianMonthName(12), u("December"));
  EXPECT_EQ(gregorianMonthAbbreviation(9), u("Sep"));
  EXPECT_EQ(ethiopianMonthName(13), u("ጷጉሜን"));
  EXPECT_EQ(ethiopianShortMonthSource(13), u("ጳጉሜን"));
  EXPECT_EQ(ethiopianMonthName(11), u("ኃምሌ"));
  // Month numbers outside the calendar give an empty string.
  EXPECT_TRUE(ethiopianMonthName(14).isEmpty());
  EXPECT_TRUE(gregorianMonthName(0).isEmpty());
}

}  // namespace
}  // namespace tenvora
