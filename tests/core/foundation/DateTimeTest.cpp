/*
 * Checks DateTime as text, as a moment and as calendar fields, for both UTC and local values. A
 * trailing Z marks the UTC kind in text, and parsing has to bring the same kind back, since
 * equality takes the kind into account while isAtSameMomentAs does not. Tests whose result depends
 * on the zone fix it with a scoped TZ setting, which must be in place before any local value is
 * made.
 */
#include <gtest/gtest.h>

#include <tuple>

#include <cstdlib>
#include <ctime>

#include "core/foundation/DateTime.h"

using tenvora::DateTime;

namespace {
// Changes TZ for the whole process while it lives. An unset TZ leaves previous empty, and the
// destructor then unsets it again.
struct ScopedTz {
  explicit ScopedTz(const char* tz) {
    // Copied into a string because setenv may invalidate the pointer that getenv returned.
    if (const char* old = std::getenv("TZ")) previous = old;
    setenv("TZ", tz, 1);
    // Makes the C library read the changed TZ.
    tzset();
  }
  ~ScopedTz() {
    if (previous.empty()) unsetenv("TZ");
    else setenv("TZ", previous.c_str(), 1);
    tzset();
  }
  std::string previous;
};
}  // namespace

TEST(DateTime, WritesIsoTextForBothKinds) {
  struct Case { DateTime value; const char* text; };
  // Microseconds are written only when they are not zero: 7 ms gives .007, while 7 ms and 42 µs
  // give .007042. A year beyond four digits gets a sign and six digits.
  const Case cases[] = {
      {DateTime::utc(2024, 2, 29, 13, 5, 9, 7), "2024-02-29T13:05:09.007Z"},
      {DateTime::utc(2024, 2, 29, 13, 5, 9, 7, 42), "2024-02-29T13:05:09.007042Z"},
      {DateTime::local(2024, 12, 31, 23, 59, 59, 999, 1), "2024-12-31T23:59:59.999001"},
      {DateTime::local(7, 1, 1), "0007-01-01T00:00:00.000"},
      {DateTime::utc(12345, 1, 1), "+012345-01-01T00:00:00.000Z"},
      {DateTime::utc(-5, 3, 1), "-0005-03-01T00:00:00.000Z"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.value.toIso8601(), c.text);
}

TEST(DateTime, RoundTripsThroughTextKeepingMicrosecondsAndKind) {
  // Clocks in this zone jump from 02:00 to 03:00 on 8 March 2026, which is 07:00 UTC, so the first
  // two values lie at the jump and half an hour before it.
  ScopedTz tz("America/New_York");
  for (const DateTime& value : {DateTime::utc(2026, 3, 8, 7, 0, 0, 1, 999), DateTime::local(2026, 3, 8, 1, 30),
                                DateTime::local(1999, 12, 31, 23, 59, 59, 0, 5), DateTime::utc(1960, 6, 1)}) {
    auto parsed = DateTime::parse(value.toIso8601());
    ASSERT_TRUE(parsed) << value.toIso8601();
    EXPECT_EQ(*parsed, value);
    EXPECT_EQ(parsed->isUtc(), value.isUtc());
    EXPECT_EQ(parsed->toIso8601(), value.toIso8601());
  }
}

TEST(DateTime, ParsesTheAcceptedForms) {
  struct Case { const char* text; const char* iso; };
  // An offset is subtracted to reach UTC, so 10:20:30+03:00 becomes 07:20:30Z; text without a zone
  // stays local. Digits past the sixth are cut, not rounded: .123456789 gives .123456.
  const Case cases[] = {
      {"2024-05-01", "2024-05-01T00:00:00.000"},
      {"2024-05-01 10:20", "2024-05-01T10:20:00.000"},
      {"2024-05-01T10:20:30.5", "2024-05-01T10:20:30.500"},
      {"2024-05-01T10:20:30.123456789Z", "2024-05-01T10:20:30.123456Z"},
      {"2024-05-01T10:20:30+03:00", "2024-05-01T07:20:30.000Z"},
      {"2024-05-01T10:20:30-0500", "2024-05-01T15:20:30.000Z"},
      {"2024-05-01T10:20:30.000+00", "2024-05-01T10:20:30.000Z"},
      {"20240501T102030", "2024-05-01T10:20:30.000"},
      {"2024-05-01T23:59:59.999999z", "2024-05-01T23:59:59.999999Z"},
  };
  for (const auto& c : cases) {
    auto parsed = DateTime::parse(c.text);
    ASSERT_TRUE(parsed) << c.text;
    EXPECT_EQ(parsed->toIso8601(), c.iso) << c.text;
  }
}

TEST(DateTime, GivesNoDateForTextThatDoesNotParse) {
  for (const char* text : {"", "hello", "2024-13-01", "2024-05", "2024-05-01T", "2024-05-01T10:20:30Zjunk",
                           "24-05-01", "2024-05-01T25:00",
                           // years whose microseconds since 1970 overflow
                           "9024200101T10", "+902420-01-01T00:00:00Z", "-999999-12-31", "+275760-09-14"})
    EXPECT_FALSE(DateTime::parse(text)) << text;
  // The outermost dates still read: 100,000,000 days either side of 1970.
  EXPECT_EQ(DateTime::parse("+275760-09-13T00:00:00Z")->toIso8601(), "+275760-09-13T00:00:00.000Z");
  EXPECT_EQ(DateTime::parse("-271821-04-20T00:00:00Z")->toIso8601(), "-271821-04-20T00:00:00.000Z");
}

TEST(DateTime, LocalAndUtcOfTheSameMomentAreNotEqualButSameMoment) {
  // This zone is three hours ahead of UTC, so 21:00 on 1 January reads as 00:00 on the 2nd.
  ScopedTz tz("Africa/Addis_Ababa");
  const auto utc = DateTime::utc(2026, 1, 1, 21, 0);
  const auto local = utc.toLocal();
  EXPECT_EQ(local.day(), 2);
  EXPECT_EQ(local.hour(), 0);
  EXPECT_TRUE(local.isAtSameMomentAs(utc));
  EXPECT_FALSE(local == utc);
  EXPECT_EQ(local.toUtc(), utc);
}

TEST(DateTime, CalendarFieldsAndArithmetic) {
  // 2024 is a leap year: one day later is 29 February, two days later is 1 March.
  const auto t = DateTime::utc(2024, 2, 28, 23, 0);
  EXPECT_EQ(t.addDays(1).day(), 29);
  EXPECT_EQ(t.addDays(2).month(), 3);
  EXPECT_EQ(DateTime::utc(2026, 12, 15).weekday(), 2);  // a Tuesday
  EXPECT_EQ(t.add(std::chrono::hours(2)).toIso8601(), "2024-02-29T01:00:00.000Z");
  EXPECT_EQ(DateTime::utc(2024, 1, 1).difference(DateTime::utc(2023, 12, 31)), std::chrono::hours(24));
  int y = 0, m = 0, d = 0;
  // One minute before 1970 starts, so a day count that rounded toward zero would wrongly give 1
  // January 1970.
  DateTime::local(1969, 12, 31, 23, 59).date(y, m, d);
  EXPECT_EQ(std::tuple(y, m, d), std::tuple(1969, 12, 31));
  // The wall-clock reading: a local value's fields without its zone, a UTC value's instant.
  const auto local = DateTime::local(2025, 3, 1, 10, 30, 0, 5);
  // 10:30 is 630 minutes, or 37,800,000,000 µs, and the 5 ms add 5000 µs to the microseconds of
  // the whole days.
  EXPECT_EQ(local.wallMicroseconds(), DateTime::daysFromCivil(2025, 3, 1) * 86'400'000'000LL + (10 * 60 + 30) * 60'000'000LL + 5000);
  EXPECT_EQ(t.wallMicroseconds(), t.microsecondsSinceEpoch());
}
