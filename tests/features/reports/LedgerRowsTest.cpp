/*
 * Checks the plain data behind the ledger: how a contract splits into payment cycles, which
 * payments and expenses belong to it, and how reports, files and folders are named.
 * contractCycleRows takes one contract with its agreement and payments, while contractFacts finds
 * those records itself, either by scanning or through an index made beforehand. Both ways must
 * agree, including on duplicate ids and missing records. Tests that need Ethiopian dates switch
 * the global calendar mode on and then off again.
 */
#include <gtest/gtest.h>

#include "core/calendar/CalendarMode.h"
#include "core/l10n/Translate.h"
#include "features/reports/domain/LedgerFacts.h"
#include "features/reports/domain/ReportNames.h"
#include "tests/features/reports/ReportFixtures.h"

namespace tenvora {
namespace {

using test::day;

struct CycleCase {
  const char* name;
  // No end date means an open contract, whose rows run up to the present.
  std::optional<DateTime> end;
  std::optional<std::int64_t> cycle;
  std::vector<Payment> payments;
  // This list and the two after it run in parallel, one entry for each expected row.
  std::vector<int> months;
  std::vector<double> amounts;
  std::vector<LedgerCycleRow::Status> statuses;
  std::vector<DateTime> dues;  // checked when given
};

TEST(LedgerCycleRowsTest, CyclesFollowPaymentsThenTheTerm) {
  using S = LedgerCycleRow::Status;
  // Fixed in the middle of May, so cycles due up to 1 May are overdue and those from July on are
  // still due.
  const DateTime now = day(2025, 5, 15);
  // Ten months in quarters leave a last cycle of one month, charged at 900 / 3 = 300. A payment
  // for two months makes one row of 600, and the next cycle then starts on 1 March. An open
  // contract stops at the cycle from 1 May, which holds 15 May, and so has five rows.
  const std::vector<CycleCase> cases = {
      {"quarterly over ten months", day(2025, 11, 1), 3, {}, {3, 3, 3, 1}, {900, 900, 900, 300},
       {S::overdue, S::overdue, S::due, S::due}, {day(2025, 1, 1), day(2025, 4, 1), day(2025, 7, 1), day(2025, 10, 1)}},
      {"two months paid at once", day(2025, 5, 1), 1, {test::payment("a", day(2025, 1, 5), 600, 2)}, {2, 1, 1},
       {600, 300, 300}, {S::paid, S::overdue, S::overdue}, {day(2025, 1, 1), day(2025, 3, 1), day(2025, 4, 1)}},
      {"cycle 0 and paidForCycle 0 count one month", day(2025, 3, 1), 0, {test::payment("a", day(2025, 1, 2), 300, 0)},
       {1, 1}, {300, 300}, {S::paid, S::overdue}, {}},
      {"an open contract runs to the cycle holding now", std::nullopt, 1, {test::payment("a", day(2025, 1, 2), 300)},
       {1, 1, 1, 1, 1}, {300, 300, 300, 300, 300}, {S::paid, S::overdue, S::overdue, S::overdue, S::overdue},
       {day(2025, 1, 1), day(2025, 2, 1), day(2025, 3, 1), day(2025, 4, 1), day(2025, 5, 1)}},
      {"a payment beyond the term keeps its row, so the rows add up to the collected rent", day(2025, 2, 1), 1,
       {test::payment("a", day(2025, 1, 2), 300), test::payment("a", day(2025, 2, 2), 300)}, {1, 1}, {300, 300},
       {S::paid, S::paid}, {}},
  };
  for (const CycleCase& c : cases) {
    const Contract contract = test::contract("c", "t", "room", day(2025, 1, 1), c.end);
    // A cycle of 0 or none is priced as one month, matching the way the rows treat it.
    const Agreement agreement = test::agreement("a", "c", c.cycle, c.cycle.value_or(1) > 1 ? 900 : 300);
    const auto rows = contractCycleRows(contract, agreement, c.payments, now);
    std::vector<int> months;
    std::vector<double> amounts;
    std::vector<S> statuses;
    std::vector<DateTime> dues;
    for (const auto& r : rows) {
      months.push_back(r.months);
      // A paid row shows what was really paid, and an unpaid one shows what is expected.
      amounts.push_back(r.paidAmount.value_or(r.expectedAmount));
      statuses.push_back(r.status);
      dues.push_back(r.dueDate);
    }
    EXPECT_EQ(months, c.months) << c.name;
    EXPECT_EQ(amounts, c.amounts) << c.name;
    EXPECT_EQ(statuses, c.statuses) << c.name;
    if (!c.dues.empty()) {
      EXPECT_EQ(dues, c.dues) << c.name;
    }
  }
}

TEST(LedgerCycleRowsTest, WorkbookWordsUnpaidFutureCyclesPending) {
  // On 15 January the cycle of 1 January is already overdue whichever word is chosen. The argument
  // changes only the wording of the February cycle, which has not come due.
  const auto rows = contractCycleRows(test::contract("c", "t", "room", day(2025, 1, 1), day(2025, 3, 1)),
                                      test::agreement("a", "c", 1, 100), {}, day(2025, 1, 15), LedgerDueWord::pending);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].statusText, translate("overdue"));
  EXPECT_EQ(rows[1].statusText, translate("pending"));
}

TEST(LedgerFactsTest, ExpensesInsideTheTermOwnersAndPaths) {
  ReportRecords r = test::sunriseLedger();
  r.logs.push_back(test::expense("room", "On start", 10, day(2025, 1, 1)));  // the start instant is outside
  r.logs.push_back(test::expense("room", "After end", 10, day(2026, 2, 1)));
  // The expense belongs to another property and would otherwise count as pending here, since it
  // has no resolved date.
  r.logs.push_back(test::expense("other", "Elsewhere", 10, std::nullopt));
  const PropertyMap map = propertyMapOf(r.properties);
  const ContractFacts f = contractFacts(r.contracts[0], r, map);
  // Both bounds matter: 1 January 2025 equals the start and is left out, and 1 February 2026 lies
  // after the end. Only the fixture's own resolved expense is left.
  ASSERT_EQ(f.resolvedExpenses.size(), 1u);
  EXPECT_EQ(*f.resolvedExpenses[0]->title, "Plumbing");
  ASSERT_EQ(f.pendingExpenses.size(), 1u);
  EXPECT_EQ(f.collectedRent, 3000);
  // 3,000 collected less the resolved 250. The pending expense does not lower it.
  EXPECT_EQ(f.netIncome(), 2750);
  EXPECT_EQ(f.propertyPath, "Sunrise - Tower B - 2nd Floor - Room - 101");
  // The summary counts the further owners, while reportOwnerName below gives a single name.
  EXPECT_EQ(ownerSummaryText(f.owners), "Bekele (+1 more)");
  EXPECT_EQ(reportOwnerName(std::string("room"), map), QString("Bekele"));

  // A parent loop ends the walks instead of running for ever.
  std::vector<Property> loop = {test::property("x", "X", PropertyType::building, "y"),
                                test::property("y", "Y", PropertyType::site, "x")};
  const PropertyMap loopMap = propertyMapOf(loop);
  // The walk goes from x to y and stops when x comes round again, so the chain has two entries and
  // y, the last one reached, serves as the root.
  EXPECT_EQ(ancestorChain(std::string("x"), loopMap).size(), 2u);
  EXPECT_TRUE(findOwnersUpChain(std::string("x"), loopMap).empty());
  EXPECT_EQ(rootPropertyName("x", loopMap), "Y");
}

// A document of many contracts reads the records through an index made once: it must find what the
// scan of the records finds, duplicates and gaps included.
TEST(LedgerFactsTest, TheIndexFindsWhatTheScanFinds) {
  ReportRecords r = test::sunriseLedger();
  r.agreements.push_back(test::agreement("a2", "c1", 3, 2700));  // a later agreement of c1 wins
  r.payments.push_back(test::payment("a2", day(2025, 4, 1), 2700));
  r.payments.push_back(test::payment("a2", std::nullopt, 2700));  // undated: not paid
  r.tenants.push_back(test::tenant("t1", "Second"));              // the first tenant of an id wins
  // A log of another type on the same room. It is undated like a pending expense, so it would be
  // counted if the type were ignored.
  PropertyLog note = test::expense("room", "Note", 5, std::nullopt);
  note.logType = "issue";
  r.logs.push_back(note);
  r.contracts.push_back(test::contract("c2", "gone", "room", day(2025, 2, 1), std::nullopt));  // no agreement
  // Its ids are all empty, which tests that a missing id finds the same through the index as
  // through the scan.
  Contract bare;
  r.contracts.push_back(bare);  // no ids at all
  const PropertyMap map = propertyMapOf(r.properties);
  // Made after the last record is added, because the index covers just the records present when it
  // is built.
  const ContractRecordIndex index = contractRecordIndexOf(r);
  for (const Contract& c : r.contracts) {
    const ContractFacts scanned = contractFacts(c, r, map), indexed = contractFacts(c, index, map);
    const std::string name = c.contractId.value_or("no id");
    EXPECT_EQ(indexed.agreement.agreementId, scanned.agreement.agreementId) << name;
    ASSERT_EQ(indexed.paidPayments.size(), scanned.paidPayments.size()) << name;
    for (size_t i = 0; i < scanned.paidPayments.size(); ++i)
      EXPECT_EQ(indexed.paidPayments[i].actualPayedDate, scanned.paidPayments[i].actualPayedDate) << name;
    EXPECT_EQ(indexed.tenantName, scanned.tenantName) << name;
    // The lists hold pointers to logs, so equality means the very same records in the same order,
    // not merely similar ones.
    EXPECT_EQ(indexed.resolvedExpenses, scanned.resolvedExpenses) << name;
    EXPECT_EQ(indexed.pendingExpenses, scanned.pendingExpenses) << name;
    EXPECT_EQ(indexed.collectedRent, scanned.collectedRent) << name;
  }
  // Agreement alone would also pass if both ways were wrong in the same manner, so the expected
  // values are pinned here. Of the payments, one counts: those of the earlier agreement fall away
  // with it, and the undated one is not paid.
  const ContractFacts first = contractFacts(r.contracts[0], index, map);
  EXPECT_EQ(first.agreement.agreementId, "a2");
  EXPECT_EQ(first.paidPayments.size(), 1u);
  EXPECT_EQ(first.tenantName, "Abebe Kebede");
  EXPECT_EQ(first.pendingExpenses.size(), 1u);
}

TEST(LedgerNamesTest, NumbersCaptionsAndTargets) {
  std::vector<Contract> page = {test::contract("c3", "t", "room", day(2024, 1, 1), {}),
                                test::contract("c1", "t", "room", day(2022, 1, 1), {}),
                                test::contract("c2", "t", "room", day(2023, 1, 1), {})};
  // Numbers follow the start dates and not the position in the list: 2022 is 1, 2023 is 2 and 2024
  // is 3.
  EXPECT_EQ(ledgerContractNumber(page, page[0]), 3);
  EXPECT_EQ(ledgerContractNumber(page, page[1]), 1);
  EXPECT_EQ(ledgerContractNumber(page, page[2]), 2);

  const ReportRecords r = test::sunriseLedger();
  const PropertyMap map = propertyMapOf(r.properties);
  EXPECT_EQ(unitCaption(std::string("room"), map), "Room 101");
  // An unknown property still needs a usable caption and folder name, so general words stand in
  // for it.
  EXPECT_EQ(unitCaption(std::string("gone"), map), "Unit");
  EXPECT_EQ(rootPropertyName("gone", map), "General Properties");
  EXPECT_EQ(rootPropertyName("room", map), "Sunrise");

  const auto single = singleContractLedgerTarget("A/b: c", "Room 101", "Sunrise", day(2024, 3, 1));
  // The slash and the colon become underscores in the base name, whereas the folder list checked
  // next still carries the tenant's name as given.
  EXPECT_EQ(single.baseName, "Ledger_A_b_ c_Room 101");
  EXPECT_EQ(single.folders, (QStringList{"Managed Properties", "Sunrise", "Tenant Records", "A/b: c", "2024"}));
  // For the root property itself the caption would only repeat the name, so it is left out. A
  // property further down adds its caption, as with Tower B below.
  EXPECT_EQ(allContractsLedgerTarget("Sunrise", "Sunrise", "Site Sunrise", day(2025, 1, 31)).baseName, "Ledger_All_Sunrise");
  EXPECT_EQ(allContractsLedgerTarget("Sunrise", "Tower B", "Building Tower B", day(2025, 1, 31)).baseName,
            "Ledger_All_Sunrise_Building Tower B");
  setEthiopianCalendarEnabled(true);
  // The year folder follows the calendar in use: 31 January 2025 falls in the Ethiopian year 2017.
  EXPECT_EQ(allContractsLedgerTarget("S", "S", "S", day(2025, 1, 31)).folders.last(), "2017");
  setEthiopianCalendarEnabled(false);
}

struct PeriodCase {
  ReportPeriodKind kind;
  DateTime date;
  // Selects the calendar in which the date is read, so the same kind of report can name month 13
  // or a different year.
  bool ethiopian;
  const char* title;
  const char* file;
};

TEST(PeriodNamesTest, TitlesAndFileNamesInBothCalendars) {
  // Titles put the month before the year and file names the year before the month, without a
  // leading zero. 8 September 2025 is still in month 13 of 2017, while 12 September is already in
  // 2018.
  const std::vector<PeriodCase> cases = {
      {ReportPeriodKind::monthly, day(2025, 3, 10), false, "Monthly Report 3/2025", "Monthly_Report_2025_3"},
      {ReportPeriodKind::monthly, day(2025, 1, 10), false, "Monthly Report 1/2025", "Monthly_Report_2025_1"},
      {ReportPeriodKind::yearly, day(2025, 3, 10), false, "Yearly Report 2025", "Yearly_Report_2025"},
      {ReportPeriodKind::monthly, day(2025, 9, 8), true, "Monthly Report 13/2017", "Monthly_Report_2017_13"},
      {ReportPeriodKind::yearly, day(2025, 9, 12), true, "Yearly Report 2018", "Yearly_Report_2018"},
  };
  for (const PeriodCase& c : cases) {
    // The mode is put back at the end of each round. The checks between are EXPECTs, which do not
    // leave the loop, so a failing case cannot skip that step.
    setEthiopianCalendarEnabled(c.ethiopian);
    EXPECT_EQ(periodReportTitle(c.kind, c.date).toStdString(), c.title);
    EXPECT_EQ(periodReportFileName(c.kind, c.date).toStdString(), c.file);
    setEthiopianCalendarEnabled(false);
  }
}

}  // namespace
}  // namespace tenvora
