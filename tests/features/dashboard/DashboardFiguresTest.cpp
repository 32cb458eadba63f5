/*
 * Checks the figures behind the dashboard without opening a window: room occupancy, month totals,
 * due counts and period labels. A test builds a few nodes and ledger rows, ledgerOf turns them
 * into a loaded ledger, and the calculator combines that with the expense logs in the store. Today
 * comes from the clock given to the calculator, while the month to add up is an argument, so the
 * two can differ. Calendar mode and time zone are set through scope objects, opened ahead of the
 * calls that depend on them.
 */
#include <gtest/gtest.h>

#include "core/calendar/DateArithmetic.h"
#include "core/calendar/EthiopianDate.h"
#include "core/calendar/PeriodTexts.h"
#include "features/lease/domain/rent/RentMath.h"
#include "features/reminders/domain/DashboardCalculator.h"
#include "tests/features/dashboard/DashboardFixtures.h"
#include "tests/support/CalendarScopes.h"
#include "tests/support/EveryPropertyVisible.h"

namespace tenvora {
namespace {

using test::agreementOf;
using test::contractOf;
using test::expenseLog;
using test::node;
using test::paymentOf;
using test::tenantOn;

PropertiesLoaded loadedOf(std::vector<PropertyModel> nodes) {
  PropertiesLoaded p;
  p.properties = std::move(nodes);
  return p;
}

TEST(DashboardRooms, ClassifiesEachRoomByItsTenantAndOpenContracts) {
  const DateTime start = DateTime::local(2025, 1, 1);
  // "ROOM" in capitals has to count like "room": r4 is the one vacant room in the first case
  // below. The building is not counted.
  const std::vector<PropertyModel> nodes = {
      node("b1", "building"), node("r1", "room", "b1"), node("r2", "room", "b1"), node("r3", "room", "b1"),
      node("r4", "ROOM", "b1"), node("r5", "room", "b1")};
  LedgerData data;
  // r5 has two tenants, and the first one listed decides: D's open contract makes the room leased
  // although D2 has none.
  data.tenants = {tenantOn("A", "r1"), tenantOn("C", "r3"), tenantOn("D", "r5"), tenantOn("D2", "r5")};
  data.contracts = {contractOf("c1", "B", "r1", start),                        // another tenant's: r1 pending
                    contractOf("c2", "X", "r2", start),                        // nobody assigned: r2 leased
                    contractOf("c3", "C", "r3", start, {}, start.addDays(30)), // ended: r3 pending
                    contractOf("c4", std::nullopt, "r4", start),               // no tenant: r4 neither
                    contractOf("c5", "D", "r5", start)};                       // the first tenant's: r5 leased
  const LedgerLoaded ledger = test::ledgerOf(data, nodes);

  struct Case {
    std::optional<int> totalRooms;
    // Vacant is the total less leased and pending, and never below 0. Without a given total the
    // five rooms are counted: 5 - 2 - 2 = 1. A total of 3 would give -1 and becomes 0, and 9 gives
    // 5.
    int vacant;
  } cases[] = {{std::nullopt, 1}, {3, 0}, {9, 5}};
  for (const auto& c : cases) {
    const RoomOccupancyCounts counts = classifyRooms(nodes, ledger, c.totalRooms);
    EXPECT_EQ(counts.leased, 2);
    EXPECT_EQ(counts.pending, 2);
    EXPECT_EQ(counts.vacant, c.vacant) << "total " << c.totalRooms.value_or(-1);
  }
}

TEST(DashboardTotalsTest, NotLoadedStatesGiveZerosAndAMissingStoreFails) {
  test::TempStore store;
  DashboardCalculator calc(store.data, test::everyPropertyVisible(store.data));
  const std::vector<PropertyModel> nodes = {node("r1", "room")};
  const LedgerLoaded ledger = test::ledgerOf({}, nodes);
  // Data that isn't loaded yet is no failure: the call succeeds with zeros, and a ledger error is
  // treated the same way below.
  auto loading = calc.computeDashboardTotals(PropertyLoading{}, ledger, DateTime::local(2026, 1, 1), {});
  ASSERT_TRUE(loading.ok());
  EXPECT_EQ(loading.value(), DashboardTotals::empty());
  auto error = calc.computeDashboardTotals(loadedOf(nodes), LedgerError{"x"}, DateTime::local(2026, 1, 1), {});
  EXPECT_EQ(error.value(), DashboardTotals::empty());

  // Here both states are loaded, so the store is really needed, and its absence has to be reported
  // instead of showing zeros that look like figures.
  DashboardCalculator noStore(nullptr, nullptr);
  EXPECT_FALSE(noStore.computeDashboardTotals(loadedOf(nodes), ledger, DateTime::local(2026, 1, 1), {}).ok());
}

TEST(DashboardTotalsTest, MonthFiguresAndDueCountsOverTheStore) {
  auto clock = std::make_shared<test::FakeClock>(DateTime::local(2026, 1, 15, 10, 0));
  test::TempStore store(clock);
  DashboardCalculator calc(store.data, test::everyPropertyVisible(store.data), clock);
  const DateTime today = DateTime::local(2026, 1, 15);
  std::vector<PropertyModel> nodes;
  LedgerData data;
  // Due yesterday, today, in 3 days and in 4 days (one each); the first is in December.
  const int offsets[] = {-1, 0, 3, 4, -40};
  // Each offset gives one room, tenant, contract and agreement. The rents run from 100 to 500, so
  // an entry missing from a sum can be told by the amount. The start is also the first due date,
  // and the last one, 40 days back, is 6 December 2025.
  for (int i = 0; i < 5; ++i) {
    const std::string n = std::to_string(i);
    nodes.push_back(node("r" + n, "room"));
    data.tenants.push_back(tenantOn("t" + n, "r" + n));
    const DateTime start = today.addDays(offsets[i]);
    data.contracts.push_back(contractOf("c" + n, "t" + n, "r" + n, start, addMonths(start, 12)));
    data.agreements.push_back(agreementOf("a" + n, "c" + n, 100.0 * (i + 1)));
  }
  // The 500 is exactly one rent of the last agreement: it pays the December cycle and moves the
  // next due date to 6 January. It was paid on 3 January, so it also counts as collected in that
  // month.
  data.payments = {paymentOf("a4", DateTime::local(2026, 1, 3), 500), paymentOf("a4", std::nullopt, 999)};
  const LedgerLoaded ledger = test::ledgerOf(data, nodes);
  // u1 to u3 are unresolved. x1 and x2 were resolved in January, but x2 has no amount and adds 0.
  // x3 was resolved in December, and n1 is a note and not an expense. January's expenses are
  // therefore 70.
  store.put(expenseLog("u1", 100, DateTime::local(2026, 1, 2)));
  store.put(expenseLog("u2", 50, DateTime::local(2025, 11, 2)));
  store.put(expenseLog("u3", 10, std::nullopt));
  store.put(expenseLog("x1", 70, DateTime::local(2025, 12, 1), DateTime::local(2026, 1, 20)));
  store.put(expenseLog("x2", std::nullopt, DateTime::local(2025, 12, 1), DateTime::local(2026, 1, 21)));
  store.put(expenseLog("x3", 30, DateTime::local(2025, 12, 1), DateTime::local(2025, 12, 21)));
  store.put(expenseLog("n1", 1000, DateTime::local(2026, 1, 2), {}, "note"));

  auto totals = calc.computeDashboardTotals(loadedOf(nodes), ledger, DateTime::local(2026, 1, 1), {});
  ASSERT_TRUE(totals.ok()) << totals.failure().message;
  const DashboardTotals& t = totals.value();
  EXPECT_EQ(t.overdueCount, 2);  // yesterday and the 6th, whatever month is chosen
  // The counts compare with the clock's 15 January. The offset of 3 days is the one that counts as
  // soon, and 4 is already too far off.
  EXPECT_EQ(t.dueTodayCount, 1);
  EXPECT_EQ(t.dueSoonCount, 1) << "in 4 days is in none of the three";
  // Every entry falls due in January: the one begun in December has its first cycle paid.
  EXPECT_DOUBLE_EQ(t.expectedThisMonth, 100 + 200 + 300 + 400 + 500);
  EXPECT_DOUBLE_EQ(t.collectedThisMonth, 500) << "an undated payment is never collected";
  EXPECT_DOUBLE_EQ(t.expensesThisMonth, 70);
  // The count takes in unresolved expenses of any date, even the undated one, while the total
  // holds only those logged in the chosen month: 100 from u1, without the 50 of November or the 10
  // with no date.
  EXPECT_EQ(t.unresolvedExpenseCount, 3);
  EXPECT_DOUBLE_EQ(t.unresolvedExpenseTotal, 100);
  EXPECT_EQ(t.leasedRooms, 5);
}

TEST(DashboardTotalsTest, DueTomorrowAcrossADaylightSavingChangeIsDueSoon) {
  // The zone has to be set before the first local date is made, because the dates below depend on
  // it.
  test::TimeZoneScope zone("EST5EDT,M3.2.0,M11.1.0");
  // Clocks go forward on 8 March 2026: midnight of the 8th to midnight of the 9th is 23 hours.
  auto clock = std::make_shared<test::FakeClock>(DateTime::local(2026, 3, 8, 0, 30));
  // No store is needed: the overload called below is handed its due entries and logs ready-made.
  DashboardCalculator calc(nullptr, nullptr, clock);
  const std::vector<PropertyModel> nodes = {node("r1", "room")};
  LedgerData data;
  data.tenants = {tenantOn("t", "r1")};
  const DateTime start = DateTime::local(2026, 3, 9);
  data.contracts = {contractOf("c", "t", "r1", start, addMonths(start, 6))};
  data.agreements = {agreementOf("a", "c", 10)};
  const LedgerLoaded ledger = test::ledgerOf(data, nodes);
  const auto due = DashboardCalculator::buildDueEntries(contractDurationMonths, ledger.occupancy, {});
  // From 00:30 on the 8th to the due midnight is 22.5 hours, and even from midnight it is 23.
  // Dividing by 24 would give 0 days and call the rent due today, so calendar days have to be
  // counted.
  const DashboardTotals t = calc.computeDashboardTotals(nodes, ledger, start, {}, due, {});
  EXPECT_EQ(t.dueSoonCount, 1);
  // The entry may appear in one group only, so the other two must be empty.
  EXPECT_EQ(t.dueTodayCount + t.overdueCount, 0);
}

TEST(DashboardTotalsTest, TheThirteenthEthiopianMonthCollectsItsOwnDates) {
  test::CalendarModeScope ethiopian(true);
  auto clock = std::make_shared<test::FakeClock>(DateTime::local(2025, 9, 1));
  test::TempStore store(clock);
  DashboardCalculator calc(store.data, test::everyPropertyVisible(store.data), clock);
  // In 2017 this month has five days, 6 to 10 September.
  const DateTime pagume = EthiopianDate{2017, 13, 1}.toDateTime();  // 6 September 2025
  const std::vector<PropertyModel> nodes = {node("r1", "room")};
  LedgerData data;
  data.tenants = {tenantOn("t", "r1")};
  data.contracts = {contractOf("c", "t", "r1", DateTime::local(2025, 9, 7), DateTime::local(2026, 9, 7))};
  data.agreements = {agreementOf("a", "c", 250)};
  // Both payments lie in the Gregorian September, so adding up that month would give 100. Only the
  // 40 of 8 September falls within the chosen Ethiopian month.
  data.payments = {paymentOf("a", DateTime::local(2025, 9, 8), 40), paymentOf("a", DateTime::local(2025, 9, 11), 60)};
  // The two expenses were resolved on the month's last day and on the day after it, which checks
  // both sides of its end: 15 counts and 99 doesn't.
  store.put(expenseLog("x", 15, DateTime::local(2025, 8, 1), DateTime::local(2025, 9, 10)));
  store.put(expenseLog("y", 99, DateTime::local(2025, 8, 1), DateTime::local(2025, 9, 11)));
  const auto ledger = test::ledgerOf(data, nodes);
  auto totals = calc.computeDashboardTotals(loadedOf(nodes), ledger, pagume, {});
  ASSERT_TRUE(totals.ok());
  EXPECT_DOUBLE_EQ(totals.value().collectedThisMonth, 40) << "11 September is Meskerem 1 of the next year";
  EXPECT_DOUBLE_EQ(totals.value().expensesThisMonth, 15);
}

TEST(PeriodTextsTest, YearAndMonthLabelsFollowTheCalendar) {
  // The same 10 September 2025 is read in both calendars, and the day after it starts a new year
  // in the Ethiopian one only, so both year and month must change there.
  struct Case {
    bool ethiopian;
    DateTime date;
    const char* year;
    const char* monthYear;
  } cases[] = {{false, DateTime::local(2025, 9, 10), "2025", "September 2025"},
               {true, DateTime::local(2025, 9, 10), "2017", "ጷጉሜን 2017"},
               {true, DateTime::local(2025, 9, 11), "2018", "መስከረም 2018"},
               {false, DateTime::local(2025, 3, 1), "2025", "March 2025"}};
  for (const auto& c : cases) {
    // The mode is set anew for each row and lasts for one pass of the loop, so the Gregorian row
    // after the Ethiopian ones isn't affected by them.
    test::CalendarModeScope mode(c.ethiopian);
    EXPECT_EQ(PeriodTexts::yearText(c.date), QString::fromUtf8(c.year));
    EXPECT_EQ(PeriodTexts::monthYearText(c.date), QString::fromUtf8(c.monthYear));
  }
}

}  // namespace
}  // namespace tenvora
