// The extension dialog, the period input and the pickers of the lease screens, as widgets.
#include <QApplication>
#include <gtest/gtest.h>

#include "core/calendar/DateArithmetic.h"
#include "core/calendar/DateDisplay.h"
#include "core/l10n/Translate.h"
#include "core/ui/pickers/CraftedDatePicker.h"
#include "core/ui/pickers/DatePickerLauncher.h"
#include "features/payments/presentation/ExtendContractDialog.h"
#include "features/lease/presentation/tab/LeasePeriodPicker.h"
#include "tests/support/CalendarScopes.h"
#include "tests/support/EventLoop.h"
#include "tests/support/FakeClock.h"

using namespace tenvora;

namespace {

// Date picking is replaced by a launcher that opens no window: it records each single-date request
// and answers at once with `answer`, while a range request comes back empty. The tests build the
// extension dialog, the wheel and the period picker directly, give them callbacks that collect
// what they report, and compare it with dates worked out from a fixed clock.
class RecordingLauncher final : public DatePickerLauncher {
 public:
  QCoro::Task<std::optional<DateTime>> pickDate(QWidget*, SingleDatePickerRequest request) override {
    requests.push_back(request);
    co_return answer;
  }
  QCoro::Task<std::optional<DateRange>> pickRange(QWidget*, DateRangePickerRequest) override { co_return std::nullopt; }
  std::vector<SingleDatePickerRequest> requests;
  std::optional<DateTime> answer;
};

// Installs the recording launcher for the life of the scope and passes null when it ends. The
// shared pointer stays here so that a test can set the answer and read the requests.
struct LauncherScope {
  std::shared_ptr<RecordingLauncher> launcher = std::make_shared<RecordingLauncher>();
  LauncherScope() { setDatePickerLauncher(launcher); }
  ~LauncherScope() { setDatePickerLauncher(nullptr); }
};

auto fakeClock() { return std::make_shared<test::FakeClock>(DateTime::utc(2026, 1, 15, 9, 0)); }

}  // namespace

// The stored end wins over the computed one: the first case allows 1 January 2027, the day after
// its end, though start plus 12 months plus a day would be 2 January. With no end, 15 January 2026
// plus 12 months gives 15 January 2027, so the 16th is the first allowed day.
TEST(ExtendContract, FirstAllowedDateAndRefusalsOfTheEndDateMode) {
  struct Case {
    std::optional<DateTime> start, end;
    int months;
    DateTime firstAllowed;
  };
  const Case cases[] = {
      {DateTime::local(2026, 1, 1), DateTime::local(2026, 12, 31), 12, DateTime::local(2027, 1, 1)},
      {DateTime::local(2026, 1, 15), std::nullopt, 12, DateTime::local(2027, 1, 16)},
      {std::nullopt, std::nullopt, 0, DateTime::local(2026, 1, 16)},  // tomorrow
  };
  for (const auto& c : cases) {
    std::optional<DateTime> extendedTo;
    ExtendContractDialog dialog({.extendByDuration = false,
                                 .currentMonths = c.months,
                                 .startDate = c.start,
                                 .endDate = c.end,
                                 .onExtendToDate = [&](const DateTime& d) { extendedTo = d; }},
                                fakeClock());
    EXPECT_EQ(dialog.firstAllowedEndDate().toIso8601().substr(0, 10), c.firstAllowed.toIso8601().substr(0, 10));
    // One day before the first allowed date is the nearest value that must be refused, with the
    // message set and the callback not called.
    dialog.pickEndDate(c.firstAllowed.addDays(-1));
    dialog.submitExtension();
    EXPECT_EQ(dialog.errorText(), translate("dateMustBeAfterCurrent"));
    EXPECT_FALSE(extendedTo);
  }
  // Untouched, the end-date mode extends to the first allowed day.
  std::optional<DateTime> extendedTo;
  // The mode is left at its default here, and the end-date callback is the one that fires.
  ExtendContractDialog dialog({.endDate = DateTime::local(2026, 12, 31), .onExtendToDate = [&](const DateTime& d) { extendedTo = d; }},
                              fakeClock());
  dialog.submitExtension();
  ASSERT_TRUE(extendedTo);
  EXPECT_EQ(extendedTo->toIso8601().substr(0, 10), "2027-01-01");
  EXPECT_TRUE(dialog.descriptionText().contains(formatAppDate(DateTime::local(2026, 12, 31))))
      << "the description names the current end date";
}

TEST(ExtendContract, DurationModeTakesOnlyALongerLength) {
  std::vector<int> extended;
  ExtendContractDialog dialog({.extendByDuration = true, .currentMonths = 12, .onExtendByMonths = [&](int m) { extended.push_back(m); }});
  EXPECT_EQ(dialog.descriptionText(), translate("extendContractDescription") + " 12 " + translate("months") + ".");
  // The wheel opens at the current 12 months, and an equal length is not longer, so it is refused.
  dialog.submitExtension();
  EXPECT_EQ(dialog.errorText(), translate("durationMustBeGreater"));
  // Twelve months stand as 1 year 0 months on the wheel, so choosing 1 month makes 13.
  dialog.wheel()->chooseMonths(1);
  EXPECT_FALSE(dialog.errorText()) << "a change clears the refusal";
  dialog.submitExtension();
  // A single entry also shows that the refused attempt never reached the callback.
  EXPECT_EQ(extended, std::vector<int>{13});
}

TEST(ExtendContract, WheelOpensAtTheLengthAndCapsAtFiveYears) {
  int reported = -1;
  DurationWheelPicker wheel(30, [&](int m) { reported = m; });
  EXPECT_EQ(wheel.value(), 30);  // 2 years 6 months
  wheel.chooseMonths(3);
  EXPECT_EQ(reported, 27);
  // Five years is the cap, so the 3 months are dropped and the month wheel is disabled: 60, not
  // 63.
  wheel.chooseYears(5);
  EXPECT_EQ(reported, 60);
  EXPECT_FALSE(wheel.monthsEnabled());
  wheel.chooseYears(4);
  // Going back to four years gives 48, not 51: the months dropped at the cap do not return.
  EXPECT_EQ(reported, 48);
  EXPECT_TRUE(wheel.monthsEnabled());
}

TEST(LeasePeriodPickerView, ReportsItsStartAfterTheFirstFrameAndSilentlyResyncs) {
  std::vector<LeasePeriodReport> reports;
  const DateTime start = DateTime::local(2026, 1, 15);
  LeasePeriodPicker picker({.startDate = start, .endDate = addMonths(start, 12), .isDurationPreferred = true},
                           [&](const LeasePeriodReport& r) { reports.push_back(r); }, fakeClock());
  picker.show();
  // The first report waits for the event loop; neither the constructor nor show() calls back
  // directly.
  EXPECT_TRUE(reports.empty());
  test::drainEvents();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0], (LeasePeriodReport{12, addMonths(start, 12), true}));
  picker.setInputs({.startDate = start, .endDate = addMonths(start, 24), .isDurationPreferred = true});
  test::drainEvents();
  EXPECT_EQ(picker.state().years, 2);
  EXPECT_EQ(reports.size(), 1u) << "new inputs are taken without a report";
  picker.chooseByDate();
  // Switching to the end-date mode reports no length and keeps the end. That the end is 24 months
  // out shows that the silent inputs were really taken over.
  EXPECT_EQ(reports.back(), (LeasePeriodReport{std::nullopt, addMonths(start, 24), false}));
}

TEST(LeasePeriodPickerView, TheEndDatePickerOpensInTheActiveCalendarFromTheStart) {
  LauncherScope launcher;
  for (bool ethiopian : {false, true}) {
    test::CalendarModeScope calendar(ethiopian);
    const DateTime start = DateTime::local(2026, 1, 15);
    launcher.launcher->answer = DateTime::local(2026, 9, 1);
    std::vector<LeasePeriodReport> reports;
    LeasePeriodPicker picker({.startDate = start, .endDate = std::nullopt, .isDurationPreferred = false},
                             [&](const LeasePeriodReport& r) { reports.push_back(r); }, fakeClock());
    // Runs the picker coroutine to its end, so the request and the report are both there on the
    // next line.
    test::runTask(picker.endDatePicker()->openPicker());
    ASSERT_FALSE(launcher.launcher->requests.empty());
    const auto& request = launcher.launcher->requests.back();
    EXPECT_EQ(request.calendar, ethiopian ? PickerCalendar::ethiopian : PickerCalendar::gregorian);
    // The lease start is the earliest day the picker offers.
    EXPECT_EQ(request.first.toIso8601().substr(0, 10), "2026-01-15");
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.back().endDate->toIso8601().substr(0, 10), "2026-09-01");
    // The expected text is formatted inside the same calendar scope, so it follows the mode of
    // this round.
    EXPECT_EQ(picker.endDatePicker()->fieldData().text, formatAppDate(DateTime::local(2026, 9, 1)));
  }
  // The scopes of the loop have ended by now, so the Ethiopian mode is set once more.
  test::CalendarModeScope ethiopian(true);
  // 1 September 2026 is Nehase 26, 2018 in the Ethiopian calendar.
  EXPECT_TRUE(formatAppDate(DateTime::local(2026, 9, 1)).contains("2018"));
}
