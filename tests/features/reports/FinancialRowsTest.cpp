/*
 * Checks the rows behind the financial reports without building a document: which due, payment and
 * expense rows a period picks, their order, and the owner and location texts that go with them.
 * The usual path runs from the records to the lookups made by reportLookupsOf, and then to a
 * collect function that takes both and the period. Lookups are made after a test's last change to
 * the records, since they describe the records as they stood at that moment. Month limits follow
 * the global calendar mode.
 */
#include <gtest/gtest.h>

#include "core/calendar/CalendarMode.h"
#include "core/calendar/EthiopianDate.h"
#include "core/l10n/Translate.h"
#include "features/reports/domain/FinancialReportRows.h"
#include "tests/features/reports/ReportFixtures.h"

namespace tenvora {
namespace {

using test::day;

// Abebe's lease of Room 101 from 15 Jan 2025 to 15 Jan 2026 with three months paid.
ReportRecords dueLedger() {
  ReportRecords r = test::sunriseLedger();
  r.contracts = {test::contract("c1", "t1", "room", day(2025, 1, 15), day(2026, 1, 15))};
  // Three dated payments cover 15 January to 15 April, so the next rent is due on 15 April. The
  // undated fourth does not count as paid: if it did, the due date would move to 15 May.
  r.payments = {test::payment("a1", day(2025, 1, 15), 1000), test::payment("a1", day(2025, 2, 15), 1000),
                test::payment("a1", day(2025, 3, 15), 1000), test::payment("a1", std::nullopt, 1000)};
  return r;
}

TEST(FinancialRowsTest, DueRowFallsInItsMonthAndYearOnly) {
  const ReportRecords r = dueLedger();
  const ReportLookups l = reportLookupsOf(r);
  const DateTime now = day(2025, 6, 1);
  struct Case {
    ReportPeriod period;
    size_t rows;
  };
  // Nine of the twelve months are unpaid, yet 2025 gives a single row, for the first unpaid one.
  // March is paid, and 2026 gets no row although the lease reaches into it.
  for (const Case& c : {Case{{ReportPeriodKind::monthly, day(2025, 4, 3)}, 1}, Case{{ReportPeriodKind::yearly, day(2025, 8, 1)}, 1},
                        Case{{ReportPeriodKind::monthly, day(2025, 3, 3)}, 0}, Case{{ReportPeriodKind::yearly, day(2026, 2, 1)}, 0}}) {
    const auto rows = collectDueRows(c.period, r, l, now);
    ASSERT_EQ(rows.size(), c.rows);
    if (c.rows) {
      EXPECT_EQ(rows[0].dueDate, day(2025, 4, 15));
      EXPECT_EQ(rows[0].status, translate("overdue"));
      EXPECT_EQ(rows[0].ownerName, QString("Bekele"));
    }
  }
  // Both copies would otherwise have the April row. Ending the contract drops it even though 15
  // April comes before the end on 1 May, and so does having no end date.
  ReportRecords ended = r, open = r;
  ended.contracts[0].contractEndedOn = day(2025, 5, 1);
  open.contracts[0].contractEndDate.reset();
  const ReportPeriod april{ReportPeriodKind::monthly, day(2025, 4, 3)};
  // Lookups are made from each changed copy. Reusing those of r would mix in the unchanged
  // contract.
  EXPECT_TRUE(collectDueRows(april, ended, reportLookupsOf(ended), now).empty());
  EXPECT_TRUE(collectDueRows(april, open, reportLookupsOf(open), now).empty());
}

// By the due day: due today all of 3 May, overdue from 4 May, and the evening before is still "due".
TEST(FinancialRowsTest, DueStatusFollowsTheDueDay) {
  ReportRecords r = dueLedger();
  // Set before the lookups are made. Local midnight matters here because the status is judged by
  // calendar day.
  r.contracts[0].contractStartDate = DateTime::local(2025, 2, 3);  // three months paid: due 3 May 00:00
  const ReportLookups l = reportLookupsOf(r);
  const ReportPeriod may{ReportPeriodKind::monthly, day(2025, 5, 1)};
  // Whole days must be compared, not elapsed hours. At 15:00 on 2 May the rent is nine hours away,
  // which rounds down to zero days but is still "due", while 23:59 on 3 May is almost a day past
  // and still "dueToday".
  const std::vector<std::pair<DateTime, const char*>> cases = {{DateTime::local(2025, 5, 2, 15), "due"},
                                                               {DateTime::local(2025, 5, 3), "dueToday"},
                                                               {DateTime::local(2025, 5, 3, 23, 59), "dueToday"},
                                                               {DateTime::local(2025, 5, 4), "overdue"},
                                                               {DateTime::local(2025, 5, 1, 15), "due"}};
  for (const auto& [now, key] : cases) {
    const auto rows = collectDueRows(may, r, l, now);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].status, translate(key)) << key;
  }
}

TEST(FinancialRowsTest, PaymentRowsSkipUnknownRecordsAndShowTheTenantPlaceholder) {
  ReportRecords r = dueLedger();
  r.payments.push_back(test::payment("ghost", day(2025, 3, 20), 50));  // no such agreement
  // The agreement is known but leads to no contract, so the payment cannot be placed and is
  // dropped just like the one above.
  r.agreements.push_back(test::agreement("a2", "c-missing", 1, 10));
  r.payments.push_back(test::payment("a2", day(2025, 3, 21), 60));  // its contract is missing
  // Here the contract exists and only the tenant is unknown. Such a payment keeps its row, because
  // leaving it out would lose collected money from the report.
  r.contracts.push_back(test::contract("c3", "nobody", "room", day(2025, 1, 1), day(2025, 12, 1)));
  r.agreements.push_back(test::agreement("a3", "c3", 1, 10));
  r.payments.push_back(test::payment("a3", day(2025, 3, 1), 70));
  const auto rows = collectPaymentRows({ReportPeriodKind::monthly, day(2025, 3, 1)}, r, reportLookupsOf(r));
  // The 70 of 1 March and the 1,000 of 15 March remain. The 50 and the 60 are dropped, and the
  // other payments lie outside March or have no date.
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].amount, 70) << "oldest first";
  EXPECT_EQ(reportTenantName(rows[0].tenant), "N/A");
  EXPECT_EQ(reportTenantName(rows[1].tenant), "Abebe Kebede");
}

// Records come from a merged store and a queue: an id seen again names the later record, for every kind.
TEST(FinancialRowsTest, LaterRecordWithTheSameIdWins) {
  ReportRecords r = dueLedger();
  // The later tenant of an id wins in these lookups. contractFacts, used for the ledger, keeps the
  // first one instead, so the two must not be swapped.
  r.tenants.push_back(test::tenant("t1", "Almaz", "Bekele"));
  r.contracts.push_back(test::contract("c2", "t1", "room", day(2025, 1, 1), day(2025, 12, 31)));
  r.agreements.push_back(test::agreement("a1", "c2", 1, 1000));  // now under c2
  const ReportLookups l = reportLookupsOf(r);
  // The February payment names a1, which now leads to c2 and from there to t1, so the name comes
  // from the later tenant record.
  const auto rows = collectPaymentRows({ReportPeriodKind::monthly, day(2025, 2, 1)}, r, l);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(reportTenantName(rows[0].tenant), "Almaz Bekele");
  ASSERT_NE(l.agreements.find("a1"), l.agreements.end());
  EXPECT_EQ(*l.agreements.find("a1")->second->contractId, "c2");
  EXPECT_EQ(l.agreements.find("a9"), l.agreements.end());
}

TEST(FinancialRowsTest, ExpenseRowsPendingOfAnyAgeAndResolvedInThePeriod) {
  ReportRecords r = test::sunriseLedger();
  // Resolved dates decide the period, and a missing one makes the expense pending. "Old leak"
  // dates from 2023 and still has to appear in March 2025.
  r.logs = {test::expense("room", "Old leak", 10, std::nullopt, day(2023, 2, 1)),
            test::expense("room", "March fix", 20, day(2025, 3, 10)),
            test::expense("room", "Late March fix", 30, day(2025, 3, 20)),
            test::expense("room", "April fix", 40, day(2025, 4, 2)),
            test::expense("bldg", "Roof", 50, std::nullopt)};
  const ReportLookups l = reportLookupsOf(r);
  const ReportPeriod march{ReportPeriodKind::monthly, day(2025, 3, 1)};
  std::vector<std::string> titles;
  // "Roof" comes first although it is logged last, because the building stands before the room in
  // property order. The resolved ones then run from 20 March back to 10 March, and April's is left
  // out.
  for (const auto& e : collectExpenseRows(march, r, l)) titles.push_back(*e.log->title);
  EXPECT_EQ(titles, (std::vector<std::string>{"Roof", "Old leak", "Late March fix", "March fix"}))
      << "pending by property order, then resolved newest first";
  titles.clear();
  // The resolved rows on their own run oldest first, the reverse of their order in the combined
  // list above.
  for (const auto& e : collectResolvedExpenseRows({ReportPeriodKind::yearly, day(2025, 1, 1)}, r, l))
    titles.push_back(*e.log->title);
  EXPECT_EQ(titles, (std::vector<std::string>{"March fix", "Late March fix", "April fix"}));
  // 10 for the leak and 50 for the roof. The resolved prices stay out of the sum.
  EXPECT_EQ(sumExpensePrices(collectPendingExpenseRows(r, l)), 60);
}

TEST(FinancialRowsTest, OwnersLocationsAndTheThirteenthMonth) {
  std::vector<Property> props = {test::property("b", "Tower", PropertyType::building, {}, {test::owner("A"), test::owner("B", true)}),
                                 test::property("f", "ground floor", PropertyType::floor, "b"),
                                 test::property("u", "101", PropertyType::room, "f"),
                                 test::property("x", "Lone", PropertyType::room, "missing")};
  const PropertyMap map = propertyMapOf(props);
  // The room and the floor have no owners, so the walk goes on up to the building, where the
  // primary owner B is preferred to A, who is listed first.
  EXPECT_EQ(reportOwnerName(std::string("u"), map), QString("B"));
  // With no primary owner left, the first in the list is used. The map is made again so that the
  // change is seen.
  props[0].owners->at(1).isPrimary = false;
  EXPECT_EQ(reportOwnerName(std::string("u"), propertyMapOf(props)), QString("A"));
  EXPECT_EQ(reportLocationText(ancestorChain(std::string("u"), map)), "Tower - Ground Floor - Room - 101")
      << "floors read in the user's language";
  // A parent id that names no property ends the chain, leaving just the room itself.
  EXPECT_EQ(ancestorChain(std::string("x"), map).size(), 1u);
  EXPECT_EQ(reportLocationText({}), "N/A");
  // A chain that exists but has nothing to show under this flag reads "-", which keeps it apart
  // from the "N/A" of an empty chain.
  EXPECT_EQ(reportLocationText(ancestorChain(std::string("b"), map), true), "-");

  setEthiopianCalendarEnabled(true);
  const DateTime pagume = EthiopianDate{2017, 13, 2}.toDateTime();
  EXPECT_EQ(calendarMonthOf(pagume), 13);
  // A monthly period covers the whole calendar month around its date: given day 5 it also holds
  // day 2. The short thirteenth month stands by itself and is not folded into the twelfth.
  EXPECT_TRUE((ReportPeriod{ReportPeriodKind::monthly, EthiopianDate{2017, 13, 5}.toDateTime()}.contains(pagume)));
  EXPECT_FALSE((ReportPeriod{ReportPeriodKind::monthly, EthiopianDate{2017, 12, 5}.toDateTime()}.contains(pagume)));
  EXPECT_EQ(firstDayOfCalendarMonth(2017, 13), (EthiopianDate{2017, 13, 1}.toDateTime()));
  setEthiopianCalendarEnabled(false);
}

}  // namespace
}  // namespace tenvora
