/*
 * Tests date picking from the request, through the field, to the dialog, in the Gregorian and
 * Ethiopian calendars. The request functions turn a value and optional bounds into a start date
 * and a window; CraftedDatePicker::openPicker hands such a request to the installed launcher and
 * stores the answer. Here that launcher is a recording one, so no dialog appears, and
 * CalendarPickerDialog is driven directly in tests of its own. The launcher, the calendar setting
 * and the Ethiopian switch are global, so the fixture installs and clears them around each test.
 */
#include <gtest/gtest.h>

#include <memory>

#include "core/calendar/CalendarMode.h"
#include "core/calendar/DateDisplay.h"
#include "core/ui/pickers/CalendarPickerDialog.h"
#include "core/ui/pickers/CraftedDatePicker.h"
#include "core/ui/pickers/PickerRequest.h"
#include "tests/support/CalendarScopes.h"
#include "tests/core/ui/UiFixture.h"
#include "tests/core/ui2/RecordingPickerLauncher.h"
#include "tests/support/FakeClock.h"

namespace tenvora::test {
namespace {

DateTime day(int y, int m, int d) { return DateTime::local(y, m, d); }

class DatePickerTest : public UiFixture {
 protected:
  void SetUp() override {
    UiFixture::SetUp();
    launcher = std::make_shared<RecordingPickerLauncher>();
    setDatePickerLauncher(launcher);
    // The callback holds this fixture's pointer and reads the flag when called, so TearDown has to
    // clear it before the fixture is destroyed.
    setPickerCalendarSetting([this] { return ethiopian; });
  }
  void TearDown() override {
    setDatePickerLauncher(nullptr);
    setPickerCalendarSetting({});
    // Tests that compare date text turn this switch on; left on, it would change the text expected
    // by later tests.
    setEthiopianCalendarEnabled(false);
    UiFixture::TearDown();
  }
  // Keeps the requests it receives in dates and replies with dateAnswer or rangeAnswer. While
  // dateAnswer is unset, opening a single-date field counts as cancelled.
  std::shared_ptr<RecordingPickerLauncher> launcher;
  bool ethiopian = false;
};

TEST_F(DatePickerTest, SingleFieldOpensOnItsValueMovedInsideTheBounds) {
  struct Case {
    std::optional<DateTime> value, first, last;
    DateTime expected;
  };
  const DateTime today = day(2025, 6, 15);
  // Each row holds the value, the first day, the last day and the expected start. March 10 is
  // pulled back to a last day of March 1, pushed on to a first day of April 1, and left alone
  // inside the whole year.
  const Case cases[] = {
      {day(2025, 3, 10), std::nullopt, day(2025, 3, 1), day(2025, 3, 1)},
      {day(2025, 3, 10), day(2025, 4, 1), std::nullopt, day(2025, 4, 1)},
      {day(2025, 3, 10), day(2025, 1, 1), day(2025, 12, 31), day(2025, 3, 10)},
      {std::nullopt, std::nullopt, day(2025, 5, 1), day(2025, 5, 1)},  // today, moved
  };
  for (const Case& c : cases) {
    const auto r = singleDatePickerRequest(false, std::nullopt, c.value, c.first, c.last, today);
    EXPECT_EQ(r.initial, c.expected) << c.expected.toIso8601();
  }
  // The controller's pick comes before the field's initial date.
  EXPECT_EQ(singleDatePickerRequest(false, day(2025, 2, 2), day(2025, 3, 10), {}, {}, today).initial, day(2025, 2, 2));
}

// Gregorian bounds reach 100 years to either side of the initial date's year and fall on January
// 1: 2024 gives 1924 and 2124, although today is in 2025. The Ethiopian window is fixed and does
// not move with the initial date.
TEST_F(DatePickerTest, DefaultBoundsOfBothCalendars) {
  const auto gregorian = singleDatePickerRequest(false, {}, day(2024, 7, 9), {}, {}, day(2025, 1, 1));
  EXPECT_EQ(gregorian.calendar, PickerCalendar::gregorian);
  EXPECT_EQ(gregorian.first, day(1924, 1, 1));
  EXPECT_EQ(gregorian.last, day(2124, 1, 1));

  // One date before the fixed window, one inside it and one after it, so the checks on the initial
  // date cover moving it in both directions.
  for (const DateTime& initial : {day(1990, 5, 5), day(2024, 7, 9), day(2070, 1, 1)}) {
    const auto ethiopianRequest = singleDatePickerRequest(true, {}, initial, {}, {}, day(2025, 1, 1));
    EXPECT_EQ(ethiopianRequest.calendar, PickerCalendar::ethiopian);
    EXPECT_EQ(ethiopianRequest.first, day(2000, 1, 1));
    EXPECT_EQ(ethiopianRequest.last, day(2050, 12, 31));
    EXPECT_EQ(ethiopianRequest.language, "am");
    // The dialog never opens outside the days it offers.
    EXPECT_FALSE(ethiopianRequest.initial.isBefore(ethiopianRequest.first));
    EXPECT_FALSE(ethiopianRequest.initial.isAfter(ethiopianRequest.last));
  }

  // A range takes its lower bound from the start's year and its upper bound from the end's year:
  // 2020 - 100 = 1920 and 2031 + 100 = 2131.
  const auto range = dateRangePickerRequest(false, {}, DateRange{day(2020, 3, 1), day(2031, 2, 1)}, {}, {},
                                            day(2025, 1, 1), "en");
  EXPECT_EQ(range.first, day(1920, 1, 1));
  EXPECT_EQ(range.last, day(2131, 1, 1));
  // Without a controller range or an initial one, both ends fall on today.
  const auto ethiopianRange = dateRangePickerRequest(true, {}, {}, {}, {}, day(2025, 1, 1), "de");
  EXPECT_EQ(ethiopianRange.first, day(2000, 1, 1));
  EXPECT_EQ(ethiopianRange.last, day(2050, 12, 31));
  EXPECT_EQ(ethiopianRange.language, "");  // an unknown language counts as none
  EXPECT_EQ(ethiopianRange.initial, (DateRange{day(2025, 1, 1), day(2025, 1, 1)}));
}

TEST_F(DatePickerTest, RangesAreNormalisedAndClamped) {
  // Normalizing swaps ends that are in the wrong order; clamping moves each end that lies outside
  // the window to the nearer bound.
  EXPECT_EQ((DateRange{day(2025, 5, 1), day(2025, 1, 1)}.normalized()), (DateRange{day(2025, 1, 1), day(2025, 5, 1)}));
  EXPECT_EQ((DateRange{day(2024, 5, 1), day(2026, 1, 1)}.clampedTo(day(2025, 1, 1), day(2025, 12, 31))),
            (DateRange{day(2025, 1, 1), day(2025, 12, 31)}));

  std::optional<DateRange> reported;
  CraftedDatePicker field({.mode = CraftedDatePickerMode::range,
                           .onRangeChanged = [&](const DateRange& r) { reported = r; },
                           .hint = "Pick",
                           .lastDate = day(2025, 8, 1)});
  // The answer is both reversed and too late. Put in order it runs from February 1 to September
  // 30, and the field's lastDate then cuts the end to August 1.
  launcher->rangeAnswer = DateRange{day(2025, 9, 30), day(2025, 2, 1)};
  runTask(field.openPicker());
  ASSERT_TRUE(reported);
  EXPECT_EQ(*reported, (DateRange{day(2025, 2, 1), day(2025, 8, 1)}));
  // The callback, the controller and the shown text must agree on the corrected range, not on the
  // raw answer.
  EXPECT_EQ(field.rangeController().value(), reported);
  EXPECT_EQ(field.fieldData().text, formatDateRange(day(2025, 2, 1), day(2025, 8, 1)));
}

TEST_F(DatePickerTest, PickedDateBecomesTheValueAndCancellingChangesNothing) {
  int changes = 0;
  CraftedDatePicker field({.initialDate = day(2025, 3, 10), .onDateChanged = [&](const DateTime&) { ++changes; }});
  runTask(field.openPicker());  // cancelled
  EXPECT_EQ(changes, 0);
  EXPECT_EQ(field.fieldData().date, day(2025, 3, 10));

  // From here on the launcher answers with a date, so the same call that was a cancellation above
  // now counts as a pick.
  launcher->dateAnswer = day(2025, 4, 2);
  runTask(field.openPicker());
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(field.fieldData().date, day(2025, 4, 2));
  runTask(field.openPicker());  // the next opening starts on the pick
  // The cancelled opening was recorded too, so the third opening is at index 2.
  ASSERT_EQ(launcher->dates.size(), 3u);
  EXPECT_EQ(launcher->dates[2].initial, day(2025, 4, 2));

  // A new initial date from the parent replaces the pick; the same one again does not.
  field.setInitialDate(day(2025, 3, 10));
  EXPECT_EQ(field.fieldData().date, day(2025, 4, 2));
  field.setInitialDate(day(2025, 1, 1));
  EXPECT_EQ(field.fieldData().date, day(2025, 1, 1));
}

TEST_F(DatePickerTest, FieldTextFollowsTheCalendar) {
  CraftedDatePicker field({.initialDate = day(2024, 9, 11), .hint = "Select"});
  EXPECT_EQ(field.fieldData().text, "Sep 11, 2024");
  setEthiopianCalendarEnabled(true);
  // The field itself is not touched between the two reads; its text follows the calendar in force
  // when fieldData() is called. The inequality below guards against formatAppDate ignoring the
  // switch, which this line alone would not notice.
  EXPECT_EQ(field.fieldData().text, formatAppDate(day(2024, 9, 11)));
  EXPECT_NE(field.fieldData().text, "Sep 11, 2024");
  CraftedDatePicker empty({.hint = "Select"});
  EXPECT_EQ(empty.fieldData().text, "Select");
}

TEST_F(DatePickerTest, DisabledFieldOpensNothing) {
  CraftedDatePicker field({.initialDate = day(2025, 3, 10), .enabled = false});
  // Calls openPicker directly, so the refusal has to come from the field and not merely from the
  // missing onTap.
  runTask(field.openPicker());
  EXPECT_TRUE(launcher->dates.empty());
  EXPECT_FALSE(field.fieldData().onTap);
  EXPECT_EQ(field.trailingColor(), theme().disabled);
}

TEST_F(DatePickerTest, EmptyRequiredFieldReportsThenTakesTheCurrentTime) {
  // The clock stands still unless advanced, so clock->now() below is still the very time the field
  // filled in.
  auto clock = std::make_shared<FakeClock>(DateTime::utc(2025, 6, 1, 9, 30));
  std::vector<std::string> calls;
  CraftedDatePicker field({.onDateChanged = [&](const DateTime& d) { calls.push_back("changed " + d.toIso8601()); },
                           .validator = [](const std::optional<DateTime>& d) -> std::optional<QString> {
                             if (!d) return QString("Required");
                             return std::nullopt;
                           },
                           .onValidationError = [&] { calls.push_back("error"); },
                           .clock = clock});
  // The error shows as soon as the field is built, but the callbacks wait for the event queue, so
  // a parent is not called back while it is still constructing the field.
  EXPECT_TRUE(field.fieldData().hasError);
  EXPECT_TRUE(calls.empty());  // not before the frame ends
  drainEvents();
  ASSERT_EQ(calls.size(), 2u);
  // The error is reported before the replacement value. Once the current time is in, the validator
  // passes and the error clears.
  EXPECT_EQ(calls[0], "error");
  EXPECT_EQ(calls[1], "changed " + clock->now().toIso8601());
  EXPECT_FALSE(field.fieldData().hasError);
}

TEST_F(DatePickerTest, EthiopianDialogCountsInEthiopianMonths) {
  CalendarPickerDialog::Options o;
  o.calendar = PickerCalendar::ethiopian;
  o.initial = day(2024, 9, 11);  // Meskerem 1, 2017
  o.first = ethiopianPickerFirstDate();
  o.last = ethiopianPickerLastDate();
  o.today = day(2024, 9, 11);
  o.language = "am";
  CalendarPickerDialog dialog(o);
  EXPECT_EQ(dialog.shownMonth(), (CalendarDay{2017, 1, 1}));
  // An Ethiopian year has twelve months of 30 days and a thirteenth of 5 or 6, so the month before
  // 2017/1 is 2016/13, not 2016/12.
  dialog.showMonth(-1);  // back over the short month 13
  EXPECT_EQ(dialog.shownMonth(), (CalendarDay{2016, 13, 1}));
  // tapDay takes a calendar-neutral day number, so the Ethiopian date is converted first. The
  // fifth day of that month is the eve of Meskerem 1, hence September 10.
  dialog.tapDay(fixedDayFor(PickerCalendar::ethiopian, {2016, 13, 5}));  // Pagume of 2016 has 5 days
  EXPECT_EQ(dialog.selectedDate(), day(2024, 9, 10));
}

TEST_F(DatePickerTest, RangeDialogAnswersANormalisedRangeWithinItsWindow) {
  CalendarPickerDialog::Options o;
  o.mode = CraftedDatePickerMode::range;
  o.initialRange = {day(2025, 3, 5), day(2025, 3, 9)};
  o.first = day(2025, 3, 3);
  o.last = day(2025, 3, 28);
  o.today = day(2025, 3, 5);
  CalendarPickerDialog dialog(o);
  // The first tap starts a new range in place of the initial one, and the second completes it. The
  // second day is earlier here, so the ends must be swapped to give 12 to 20.
  dialog.tapDay(fixedDayOfDate(day(2025, 3, 20)));
  dialog.tapDay(fixedDayOfDate(day(2025, 3, 12)));
  EXPECT_EQ(dialog.selectedRange(), (DateRange{day(2025, 3, 12), day(2025, 3, 20)}));
  dialog.tapDay(fixedDayOfDate(day(2025, 3, 1)));  // outside: ignored
  EXPECT_EQ(dialog.selectedRange(), (DateRange{day(2025, 3, 12), day(2025, 3, 20)}));
  // The last day is March 28, so April has no day to offer and the shown month stays.
  dialog.showMonth(1);
  EXPECT_EQ(dialog.shownMonth(), (CalendarDay{2025, 3, 1}));  // no month beyond the window
}

}  // namespace
}  // namespace tenvora::test

namespace tenvora::test {
namespace {

TEST_F(DatePickerTest, ACheckThatRefusesTheCurrentTimeIsReportedOnceNotForEver) {
  auto clock = std::make_shared<FakeClock>(DateTime::utc(2025, 6, 1, 9, 30));
  int errors = 0;
  CraftedDatePicker field({.validator = [](const std::optional<DateTime>&) -> std::optional<QString> {
                             return QString("Never valid");
                           },
                           .onValidationError = [&] { ++errors; },
                           .clock = clock});
  // The validator refuses the filled-in time as well, so the field stays in error. Each round
  // moves the clock, updates the field and drains the queue, giving it five chances to report
  // again; without a stop, every replacement would lead to another error.
  for (int i = 0; i < 5; ++i) {
    clock->advance(std::chrono::seconds(1));
    field.update();
    drainEvents();
  }
  EXPECT_EQ(errors, 1);
}

}  // namespace
}  // namespace tenvora::test
