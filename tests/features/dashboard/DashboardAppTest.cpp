/*
 * Drives the whole signed-in application and checks how the dashboard responds to ledger resets,
 * backend failures, local saves, month picks, taps and window widths. The page and its blocs work
 * asynchronously, so the tests wait on a condition with waitFor before reading what depends on it.
 * Blocs are observed through listeners, which have to be attached before the action whose states
 * they collect. The picker launcher and the NavigationService are shared, so the tests put their
 * own handlers there.
 */
#include <QTest>
#include <gtest/gtest.h>

#include "app/providers/AppProviders.h"
#include "tools/local_backend/LocalBackendHarness.h"
#include "app/registry/ServiceRegistry.h"
#include "core/calendar/CalendarMode.h"
#include "core/calendar/EthiopianDate.h"
#include "core/data/repository/DataRepository.h"
#include "core/ui/buttons/CraftedButton.h"
#include "core/ui/navigation/NavigationService.h"
#include "core/ui/pickers/DatePickerLauncher.h"
#include "features/finance/presentation/dashboard/DashboardPage.h"
#include "features/finance/presentation/dashboard/ExpenseStatCard.h"
#include "features/finance/presentation/dashboard/IncomeExpenseChartCard.h"
#include "features/finance/presentation/dashboard/OverviewCards.h"
#include "features/finance/presentation/dashboard/PeriodHeader.h"
#include "features/property/presentation/PropertyBloc.h"
#include "tests/features/dashboard/DashboardAppFixture.h"
#include "tests/support/AppHarness.h"
#include "tests/support/CalendarScopes.h"
#include "tests/support/EventLoop.h"
#include "tests/support/FakeClock.h"

#include <QLineSeries>

namespace tenvora {
namespace {

using test::DashboardApp;
using test::RecordingLauncher;


TEST_F(DashboardApp, ShowsTheMonthsFiguresAndFollowsTheLedgerAndRetry) {
  seed();
  // totals() is null until the first figures are ready, so it is tested before its count is read.
  ASSERT_TRUE(app_.waitFor([&] { return page()->totals() && page()->totals()->overdueCount == 5; }));
  EXPECT_EQ(page()->totals()->pendingRooms + page()->totals()->leasedRooms, 5);
  EXPECT_EQ(page()->totals()->unresolvedExpenseCount, 1);
  EXPECT_EQ(page()->reminderCard(0)->valueText(), "5");
  // Five overdue cycles fill a fifth of the bar; the stat card built in the last test shows that
  // 30 fill it completely.
  EXPECT_DOUBLE_EQ(*page()->reminderCard(0)->progress(), 0.2);
  // "..." stands in the card until the month's amounts are known; reading earlier would find no
  // 300 in it.
  ASSERT_TRUE(app_.waitFor([&] { return page()->moneyCard(3)->valueText() != "..."; }));
  EXPECT_TRUE(page()->moneyCard(3)->valueText().contains("300")) << page()->moneyCard(3)->valueText().toStdString();
  ASSERT_TRUE(app_.waitFor([&] { return !page()->chart()->isLoadingShown(); }));
  EXPECT_EQ(page()->chart()->bottomAxisLabels().size(), 12);

  // Before the ledger is loaded again: the loading animation, not zeros.
  auto ledger = app_.providers().get<LedgerBloc>();
  // Resetting the ledger alone is enough to bring the page back to loading, though the other blocs
  // keep their data.
  ledger->add(ResetLedgerEvent{});
  ASSERT_TRUE(app_.waitFor([&] { return page()->shown() == DashboardPage::Shown::loading; }));

  // A failing remote refresh shows its message; "Retry" sends the three loads and the overview returns.
  app_.backend().failNext("/rest/v1/properties", local::FaultRule::Action::respond, 1, 500,
                          R"({"code":"XX000","message":"boom","details":null,"hint":null})");
  // The fault set above covers a single request, so this refresh fails and the later retry gets a
  // proper answer.
  page()->refreshDashboardData();
  ASSERT_TRUE(app_.waitFor([&] { return page()->shown() == DashboardPage::Shown::error; }));
  EXPECT_FALSE(page()->errorText().isEmpty());
  // The listeners write into this list by reference. It is declared before them and is therefore
  // destroyed after them.
  std::vector<std::string> sent;
  auto a = ledger->listen([&](const LedgerState& s) {
    if (std::holds_alternative<LedgerLoading>(s)) sent.push_back("ledger");
  });
  auto b = app_.providers().get<TotalSummaryBloc>()->listen([&](const TotalSummaryState& s) {
    if (std::holds_alternative<TotalSummaryLoading>(s)) sent.push_back("totals");
  });
  auto c = app_.providers().get<PropertyBloc>()->listen([&](const PropertyState& s) {
    // Only a property load that goes to the backend counts. A load from the local store would add
    // a second "properties" and break the comparison.
    if (const auto* l = std::get_if<PropertyLoading>(&s); l && l->remoteRefresh) sent.push_back("properties");
  });
  auto* retry = page()->findChild<CraftedButton*>("dashboardRetry");
  ASSERT_NE(retry, nullptr);
  QTest::mouseClick(retry, Qt::LeftButton, {}, retry->rect().center());
  ASSERT_TRUE(waitOverview());
  // The order in which the three loads begin doesn't matter, so the names are sorted. Comparing
  // whole lists still catches a missing load or one sent twice.
  std::sort(sent.begin(), sent.end());
  EXPECT_EQ(sent, (std::vector<std::string>{"ledger", "properties", "totals"}));
}

TEST_F(DashboardApp, ALocalSaveReloadsFromTheStoreWithoutAskingTheBackend) {
  ASSERT_TRUE(waitOverview());
  auto bloc = app_.providers().get<PropertyBloc>();
  // The save stays queued: a read from the backend answers a list without the new unit.
  local::FaultRule writesFail;
  // POST requests under this path fail, so the new unit exists only in the local store and its
  // presence in the list shows where the list came from.
  writesFail.pathPrefix = "/rest/v1/";
  writesFail.method = "POST";
  writesFail.action = local::FaultRule::Action::respond;
  app_.backend().backend().addFault(writesFail);
  std::vector<bool> loads;  // each load of the property list after the save: remote or local
  // Counts the ends of loads, to be compared with the number begun in loads.
  std::size_t answered = 0;
  std::optional<std::string> created;
  auto sub = bloc->listen([&](const PropertyState& s) {
    if (const auto* l = std::get_if<PropertyLoading>(&s); l && l->operation == OperationType::read)
      loads.push_back(l->remoteRefresh);
    // A failure counts as an answer only after the unit was created; before that it can't belong
    // to a reload caused by the save.
    if (std::holds_alternative<PropertiesLoaded>(s) || (created && std::holds_alternative<PropertyFailure>(s)))
      ++answered;
    // The source is the tag given to CreateProperty below, so successes of other operations are
    // ignored.
    if (const auto* ok = std::get_if<PropertyOperationSuccess>(&s); ok && ok->source == "save")
      created = ok->createdProperty->propertyId;
  });
  PropertyModel node;
  node.propertyName = "Block A";
  node.propertyType = "building";
  bloc->add(CreateProperty{node, {}, std::string("save")});
  ASSERT_TRUE(app_.waitFor([&] { return created.has_value(); }));
  // True only when the bloc's present state is a loaded list that holds the new unit; a loading or
  // failed state gives false.
  auto shows = [&] {
    const auto* loaded = std::get_if<PropertiesLoaded>(&bloc->state());
    if (!loaded) return false;
    for (const auto& p : loaded->properties)
      if (p.propertyId == created) return true;
    return false;
  };
  // Waits for at least one reload and for as many answers as loads. Checking while a reload is
  // still running could pass on a list that is about to be replaced.
  ASSERT_TRUE(app_.waitFor([&] { return !loads.empty() && answered >= loads.size(); }, 10000));
  EXPECT_TRUE(shows()) << "a reload that went to the backend replaced the list";
  EXPECT_EQ(std::count(loads.begin(), loads.end(), true), 0);
}

TEST_F(DashboardApp, StepsAndPicksMonthsInBothCalendarsAndFollowsChartTaps) {
  seed();
  ASSERT_TRUE(waitOverview());
  PeriodHeader* month = page()->monthHeader();
  EXPECT_EQ(month->labelText(), "January 2026");
  month->pressPrevious();
  EXPECT_EQ(month->labelText(), "December 2025");
  // Month and year are chosen separately: stepping back over New Year to December 2025 leaves the
  // year, and with it the chart, at 2026.
  EXPECT_EQ(page()->yearHeader()->labelText(), "2026");

  auto launcher = std::make_shared<RecordingLauncher>();
  setDatePickerLauncher(launcher);
  launcher->answer = DateTime::local(2025, 1, 20);
  // The picked day is cut down to its month: 20 January 2025 becomes 1 January 2025.
  month->pressLabel();
  ASSERT_TRUE(app_.waitFor([&] { return page()->selectedMonth() == DateTime::local(2025, 1, 1); }));
  ASSERT_EQ(launcher->asked.size(), 1u);
  // The picker opens on the month shown before the pick, December 2025.
  EXPECT_EQ(launcher->asked[0].initial, DateTime::local(2025, 12, 1));
  launcher->answer.reset();
  month->pressLabel();
  // A cancelled pick gives no change to wait for, so the pending events are run instead before
  // checking that the month stayed.
  test::drainEvents();
  EXPECT_EQ(page()->selectedMonth(), DateTime::local(2025, 1, 1)) << "a cancelled pick changes nothing";

  ASSERT_TRUE(app_.waitFor([&] { return !page()->chart()->isLoadingShown(); }));
  // Emits the line's own click signal with a data point. x = 2 is the third month of the charted
  // year, so the result is March 2026 even though the chosen month lay in 2025.
  page()->chart()->line(0)->clicked(QPointF(2, 0));
  EXPECT_EQ(page()->selectedMonth(), DateTime::local(2026, 3, 1));
  EXPECT_EQ(page()->yearHeader()->labelText(), "2026");

  setEthiopianCalendarEnabled(true);
  // Month 1 of 2018 is the start of the year, so one step back has to reach the short 13th month
  // of 2017 and the next step the 12th. Code that knew only twelve months would skip one.
  page()->setSelectedMonth(EthiopianDate{2018, 1, 1}.toDateTime());
  month->pressPrevious();
  EXPECT_EQ(month->labelText(), QString::fromUtf8("ጷጉሜን 2017"));
  month->pressPrevious();
  EXPECT_EQ(month->labelText(), QString::fromUtf8("ነሐሴ 2017"));
  // 20 January 2025 lies in Tir 2017; the month becomes day 1 of Tir, not of the Gregorian month.
  launcher->answer = DateTime::local(2025, 1, 20);
  month->pressLabel();
  ASSERT_TRUE(app_.waitFor([&] { return page()->selectedMonth() == EthiopianDate{2017, 5, 1}.toDateTime(); }));
  EXPECT_EQ(month->labelText(), QString::fromUtf8("ጥር 2017"));
  // 1 October 2025 lies in the Ethiopian year 2018, and the chart's axis gets thirteen labels in
  // place of twelve.
  page()->setSelectedYear(DateTime::local(2025, 10, 1));
  ASSERT_TRUE(app_.waitFor([&] { return page()->chart()->bottomAxisLabels().size() == 13; }));
}

TEST_F(DashboardApp, CardsOpenTheirTabsWithTheirParametersAndTheLayoutTurnsAt600) {
  seed();
  ASSERT_TRUE(waitOverview());
  std::vector<NavigationParams> reminders;
  NavigationService::instance().registerReminderPage([&](const NavigationParams& p) { reminders.push_back(p); });
  int filtered = 0, reset = 0;
  // Adding the bool counts only the calls that switch the filter on, so filtered == 1 means it was
  // turned on once.
  NavigationService::instance().setCatalogueTarget({.toggleUnresolvedExpenseFilter = [&](bool on) { filtered += on; },
                                                   .resetToHome = [&] { ++reset; }});
  auto tap = [](QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center()); };
  tap(page()->reminderCard(0));
  tap(page()->reminderCard(1));
  tap(page()->reminderCard(2));
  page()->openMonthlyPanel();
  page()->yearHeader()->pressLabel();
  test::drainEvents();
  // The parameters are compared whole, so a reminder tab that also carried a month, or a monthly
  // one without it, would fail. The monthly panel gets the first day of the clock's month and the
  // yearly one the page's chosen year.
  NavigationParams overdue, dueToday, dueSoon, monthly, yearly;
  overdue.initialViewType = ReminderViewType::overdue;
  dueToday.initialViewType = ReminderViewType::dueToday;
  dueSoon.initialViewType = ReminderViewType::dueSoon;
  monthly.initialViewType = ReminderViewType::monthly;
  monthly.initialSelectedMonth = DateTime::local(2026, 1, 1);
  yearly.initialViewType = ReminderViewType::yearly;
  yearly.initialSelectedYear = page()->selectedYear();
  EXPECT_EQ(reminders, (std::vector<NavigationParams>{overdue, dueToday, dueSoon, monthly, yearly}));
  // The fourth card differs from the other three: it opens no reminder page but turns on the
  // unresolved filter and sends the catalogue to its home.
  tap(page()->reminderCard(3));
  test::drainEvents();
  EXPECT_EQ(filtered, 1);
  EXPECT_EQ(reset, 1);
  EXPECT_FALSE(page()->moneyCard(3)->hasTap()) << "the monthly card of the same title has no tap of its own";
  NavigationService::instance().unregisterReminderPage();

  // A count beyond the full bar stays at 1.0 and doesn't run past its end.
  ExpenseStatCard full({.titleKey = "overdue", .accent = Qt::red, .count = 30});
  EXPECT_DOUBLE_EQ(*full.progress(), 1.0);

  // Both sides of the limit are tried: 599 is still narrow and 600 is already wide. Only the
  // narrow layout keeps free space at the bottom.
  app_.resize(QSize(599, 720));
  ASSERT_TRUE(app_.waitFor([&] { return !page()->isWideLayout(); }));
  EXPECT_EQ(page()->bottomSpace(), DashboardPage::kNarrowBottomSpace);
  app_.resize(QSize(600, 720));
  ASSERT_TRUE(app_.waitFor([&] { return page()->isWideLayout(); }));
  EXPECT_EQ(page()->bottomSpace(), 0);
}

}  // namespace
}  // namespace tenvora
