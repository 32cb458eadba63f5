/*
 * Builds whole financial reports from small ledgers and reads them back, the PDFs as extracted
 * text and the workbooks as sheets and cells. The figures derive from one ledger, which the tests
 * copy and change to add or remove a section. A fixed clock keeps date-dependent output stable.
 * The calendar mode is global, so a test that needs the Ethiopian calendar switches it on around
 * the build and off again before its checks.
 */
#include <QRegularExpression>
#include <gtest/gtest.h>

#include "core/calendar/CalendarMode.h"
#include "core/calendar/EthiopianDate.h"
#include "core/calendar/PeriodTexts.h"
#include "core/l10n/Translate.h"
#include "features/reports/data/FinancialReportPdf.h"
#include "features/reports/data/FinancialReportWorkbook.h"
#include "tests/features/reports/ReportFixtures.h"
#include "tests/features/reports/WorkbookReader.h"
#include "tests/support/FakeClock.h"

namespace tenvora {
namespace {

using test::day;

// Payments in March and May 2025, an expense resolved in May and one pending since 2023.
ReportRecords yearLedger() {
  // Keeps the fixture's properties and contracts but replaces the money, so the year adds up to
  // 1,000 + 1,200 = 2,200 income, 250 resolved and 400 pending. An expense without a resolved date
  // counts as pending.
  ReportRecords r = test::sunriseLedger();
  r.payments = {test::payment("a1", day(2025, 3, 3), 1000), test::payment("a1", day(2025, 5, 2), 1200)};
  r.logs = {test::expense("room", "Plumbing", 250, day(2025, 5, 10)), test::expense("room", "Paint", 400, std::nullopt)};
  return r;
}

class FinancialDocumentsTest : public ::testing::Test {
 protected:
  test::FakeClock clock{DateTime::utc(2025, 6, 15, 9)};
};

TEST_F(FinancialDocumentsTest, YearlyPdfGroupsByMonthAndLocationWithTotals) {
  auto pdf = buildFinancialReportPdf(yearLedger(), {ReportPeriodKind::yearly, day(2025, 1, 1)}, {"ETB"}, clock);
  ASSERT_TRUE(pdf.ok()) << pdf.failure().message;
  test::rasterizePdf(pdf.value(), "financial-yearly-en", 1, 1);
  // Extracted text breaks lines and pads columns as the layout does. Collapsing the white space
  // lets a phrase match across a whole table row.
  const QString text = test::pdfText(pdf.value()).simplified();
  // The labels come out before their values, so one phrase covers several figures. Net income is
  // 2,200 - 250 = 1,950: the pending 400 is shown but not subtracted.
  for (const char* part : {"Yearly Report - 2025", "Total Pending Expenses 2,200 Br 250 Br 400 Br", "Net Income 1,950 Br",
                           "Collected Payments", "Site: Sunrise - Tower B - 2nd Floor Owner: Bekele",
                           "Site: Sunrise - Tower B - 2nd Floor - Room - 101", "Page 2 / 2"})
    EXPECT_TRUE(text.contains(part)) << part << "\n" << qPrintable(text);
  EXPECT_LT(text.indexOf("March 2025"), text.indexOf("May 2025"));
  // May's box holds May's resolved expense and the net of the two.
  EXPECT_TRUE(text.contains(QRegularExpression("Income: 1,200 Br Resolved Expenses: 250 Br Net Income: 950 Br")));
  // March has no resolved expense, so its box still prints a zero and the net equals the income of
  // 1,000.
  EXPECT_TRUE(text.contains(QRegularExpression("Income: 1,000 Br Resolved Expenses: 0 Br Net Income: 1,000 Br")));
  EXPECT_LT(text.indexOf("Paint"), text.indexOf("Plumbing")) << "pending before resolved";
}

TEST_F(FinancialDocumentsTest, MonthlyPdfSectionsPresentOrAbsent) {
  // noActivity is a flag of its own because it is not the opposite of the other two: a month with
  // nothing but due rent has neither section and still is not empty.
  struct Case {
    const char* name;
    ReportRecords records;
    DateTime month;
    bool payments, expenses, noActivity;
  };
  // Despite the name this copy still holds the March and May payments. February 2024 lies before
  // them, so nothing falls in that month.
  ReportRecords empty = yearLedger();
  empty.logs.clear();
  ReportRecords dueOnly = empty;
  // With nothing paid, the first rent is due at the start of the contract, which puts the due row
  // in January 2025.
  dueOnly.payments.clear();
  // March expects an expenses section although the 250 was resolved in May: the undated 400 is
  // pending, and pending expenses show whatever the month.
  const std::vector<Case> cases = {
      {"nothing at all", empty, day(2024, 2, 1), false, false, true},
      {"due rent only", dueOnly, day(2025, 1, 1), false, false, false},
      {"a month with a payment", yearLedger(), day(2025, 3, 1), true, true, false},
  };
  for (const Case& c : cases) {
    auto pdf = buildFinancialReportPdf(c.records, {ReportPeriodKind::monthly, c.month}, {"ETB"}, clock);
    ASSERT_TRUE(pdf.ok());
    const QString text = test::pdfText(pdf.value());
    EXPECT_EQ(text.contains("Collected Payments"), c.payments) << c.name;
    EXPECT_EQ(text.contains("Property Expenses"), c.expenses) << c.name;
    EXPECT_EQ(text.contains("No activity for this period"), c.noActivity) << c.name;
    EXPECT_EQ(test::rawKeysIn(text, false), QStringList()) << c.name;
    EXPECT_FALSE(text.contains("March 2025 ")) << "no month heading in a monthly report: " << c.name;
    // An empty report still prints its summary, with zero as the net income.
    if (c.noActivity) {
      EXPECT_TRUE(text.simplified().contains("Net Income 0 Br"));
      test::rasterizePdf(pdf.value(), "financial-empty", 1, 1);
    }
  }
}

TEST_F(FinancialDocumentsTest, AmharicPdfEmbedsTheEthiopicFace) {
  // Lives to the end of the test, so both builds below run in Amharic.
  test::ReportLanguage amharic(true, true);
  auto pdf = buildFinancialReportPdf(yearLedger(), {ReportPeriodKind::yearly, day(2025, 1, 1)}, {"ETB"}, clock);
  ASSERT_TRUE(pdf.ok());
  test::rasterizePdf(pdf.value(), "financial-yearly-am", 1, 1);
  EXPECT_EQ(test::rawKeysIn(test::pdfText(pdf.value()), true), QStringList());
  // A month without records says so in its own words.
  auto empty = buildFinancialReportPdf(ReportRecords{}, {ReportPeriodKind::monthly, day(2025, 2, 1)}, {"ETB"}, clock);
  ASSERT_TRUE(empty.ok());
  EXPECT_EQ(test::rawKeysIn(test::pdfText(empty.value()), true), QStringList());
  // The list has one font per line. Keeping the Ethiopic lines and looking for "yes" shows that
  // the face travels with the file and does not depend on the reader's fonts.
  const auto ethiopic = test::pdfFontList(pdf.value()).split('\n').filter("Ethiopic");
  ASSERT_FALSE(ethiopic.isEmpty());
  EXPECT_TRUE(ethiopic.front().contains(" yes "));
}

TEST_F(FinancialDocumentsTest, WorkbookSheetsOwnersAndTotals) {
  ReportRecords r = yearLedger();
  // A third payment lifts the income to 3,100 and gives July a sheet of its own.
  r.payments.push_back(test::payment("a1", day(2025, 7, 1), 900));
  r.contracts[0].contractEndDate = day(2026, 12, 31);  // still owing, due in 2025
  auto bytes = buildFinancialReportWorkbook(r, {ReportPeriodKind::yearly, day(2025, 1, 1)}, clock);
  ASSERT_TRUE(bytes.ok()) << bytes.failure().message;
  const auto book = test::readWorkbook(bytes.value());
  // The checks below index into this order, so May is sheet 4. April and June have no sheet
  // because they hold neither a payment nor a resolved expense, and due rent goes to its own
  // sheet.
  EXPECT_EQ(book.sheetNames, (QStringList{"Summary", "Pending Expenses", translate("duePayments"), "March 2025", "May 2025",
                                          "July 2025"}));
  const auto& summary = book.sheets[0];
  EXPECT_TRUE(summary.merges.contains("A1:B1"));
  // 1,000 + 1,200 + 900 = 3,100. Taking off the resolved 250 gives the 2,850 checked below.
  EXPECT_EQ(summary.cells["B6"], "3100");
  EXPECT_EQ(summary.cells["B8"], "400");
  EXPECT_EQ(summary.cells["B9"], "2850") << "pending expenses are not subtracted";
  EXPECT_EQ(book.sheets[1].cells["B1"], "Owner") << "owners up the chain";
  const auto& may = book.sheets[4];
  EXPECT_EQ(may.cells["A1"], "Payments");
  // With owners the payments block fills columns A to E and F is the gap, so the expenses start at
  // G. Row 1 holds the block titles, row 2 the headers and row 3 the single data row.
  EXPECT_EQ(may.cells["G1"], "Resolved Expenses") << "after a payments block with its owner column";
  EXPECT_EQ(may.cells["I3"], "Plumbing");
  EXPECT_EQ(may.cells["D5"], "Total") << "one data row: totals on row 5";
  EXPECT_EQ(may.cells["E5"], "1200");
  EXPECT_EQ(may.cells["J5"], "250");
  EXPECT_FALSE(book.raw.contains("Sheet1"));
}

TEST_F(FinancialDocumentsTest, WorkbookWithoutOwnersAndTheThirteenthMonth) {
  ReportRecords r = yearLedger();
  // Takes the owners off the room's chain. The payments block then has no owner column, and
  // everything to its right moves one column left.
  r.properties[1].owners.reset();
  r.payments = {test::payment("a1", day(2025, 9, 8), 500)};  // Pagume 3, 2017
  r.logs.clear();
  setEthiopianCalendarEnabled(true);
  // 1 September 2025 lies in the Ethiopian year 2017, which ends on 10 September, so the payment
  // of 8 September belongs to this report.
  auto bytes = buildFinancialReportWorkbook(r, {ReportPeriodKind::yearly, day(2025, 9, 1)}, clock);
  // Switched off before the first ASSERT, because a failing ASSERT leaves the test at once and
  // would hand the Ethiopian calendar to the tests that follow.
  setEthiopianCalendarEnabled(false);
  ASSERT_TRUE(bytes.ok());
  const auto book = test::readWorkbook(bytes.value());
  ASSERT_FALSE(book.sheetNames.isEmpty());
  // The expected sheet name has to be worded under the same calendar as the build, or it would
  // name a Gregorian month.
  setEthiopianCalendarEnabled(true);
  const QString pagume = PeriodTexts::monthYearText(EthiopianDate{2017, 13, 1}.toDateTime());
  setEthiopianCalendarEnabled(false);
  EXPECT_EQ(book.sheetNames.last(), pagume);
  const auto& month = book.sheets.last();
  EXPECT_EQ(month.cells["F1"], "Resolved Expenses") << "four payment columns, the gap, then the expenses";
  // The label sits one column further left than in a workbook with owners, where it is in D5.
  EXPECT_EQ(month.cells["C5"], "Total");

  // The calendar is Gregorian again here. A monthly report keeps its month sheet and headers even
  // without rows, while the pending and due sheets and the totals row are left out.
  auto empty = buildFinancialReportWorkbook(r, {ReportPeriodKind::monthly, day(2024, 2, 1)}, clock);
  const auto emptyBook = test::readWorkbook(empty.value());
  EXPECT_EQ(emptyBook.sheetNames, (QStringList{"Summary", "February 2024"}));
  EXPECT_EQ(emptyBook.sheets[1].cells["A2"], "Property");
  EXPECT_FALSE(emptyBook.sheets[1].cells.contains("C5"));
}

}  // namespace
}  // namespace tenvora
