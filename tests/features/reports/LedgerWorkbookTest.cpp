/*
 * Builds a ledger workbook from the shared Sunrise records, reads the bytes back with readWorkbook
 * and compares cells, column widths and merged ranges with fixed values. Row numbers are exact, so
 * a row added or left out on a sheet moves the expected cells below it. The rules for sheet names
 * are tested on their own, without a ledger.
 */
#include <gtest/gtest.h>

#include "core/l10n/Translate.h"
#include "core/xlsx/XlsxWorkbook.h"
#include "features/reports/data/LedgerWorkbook.h"
#include "tests/features/reports/ReportFixtures.h"
#include "tests/features/reports/WorkbookReader.h"
#include "tests/support/FakeClock.h"

namespace tenvora {
namespace {

TEST(LedgerWorkbookTest, ThreeSheetsInOrderWithWidthsMergesAndCells) {
  test::FakeClock clock(DateTime::utc(2025, 6, 15, 9));
  ReportRecords records = test::sunriseLedger();
  // Glass is a second resolved expense: 250 for Plumbing plus 80 makes the 330 expected below.
  // Paint has no resolved date and so belongs on the pending sheet.
  records.logs.push_back(test::expense("room", "Glass", 80, test::day(2025, 4, 2)));
  auto bytes = buildLedgerWorkbook(records, clock, 3);
  ASSERT_TRUE(bytes.ok()) << bytes.failure().message;
  const auto book = test::readWorkbook(bytes.value());
  ASSERT_EQ(book.sheetNames, (QStringList{"Summary", translate("incomeAndExpenses"), "Pending Expenses"}));

  const auto& summary = book.sheets[0];
  EXPECT_EQ(summary.widths, (QList<double>{30, 40}));
  EXPECT_EQ(summary.cells["A1"], "Contract #3 - Abebe Kebede") << "the number the tile showed";
  EXPECT_TRUE(summary.merges.contains("A1:B1"));
  EXPECT_EQ(summary.cells["B2"], "Sunrise - Tower B - 2nd Floor - Room - 101");
  EXPECT_EQ(summary.cells["B4"], "Bekele (+1 more)") << "one owner row";
  EXPECT_EQ(summary.cells["B5"], "Jan 1, 2025 - Dec 31, 2025");
  // Three payments of 1000 make 3000; less the 330 of resolved expenses that leaves 2670.
  EXPECT_EQ(summary.cells["B6"], "3000");
  EXPECT_EQ(summary.cells["B7"], "330");
  EXPECT_EQ(summary.cells["B8"], "2670");

  const auto& income = book.sheets[1];
  EXPECT_EQ(income.widths, (QList<double>{22, 22, 22, 15, 15, 3, 40, 15, 22}));
  EXPECT_TRUE(income.merges.contains("A1:E1"));
  EXPECT_TRUE(income.merges.contains("G1:I1"));
  EXPECT_EQ(income.cells["A1"], "Contract #3 - Abebe Kebede on Sunrise - Tower B - 2nd Floor - Room - 101");
  EXPECT_EQ(income.cells["A8"], "Due Date");
  // 12 cycle rows from row 9; the two resolved expenses ride on the first two.
  EXPECT_EQ(income.cells["A9"], "Jan 1, 2025");
  EXPECT_EQ(income.cells["E9"], "Paid");
  EXPECT_EQ(income.cells["G9"], "Plumbing");
  EXPECT_EQ(income.cells["G10"], "Glass");
  EXPECT_FALSE(income.cells.contains("G11"));
  EXPECT_EQ(income.cells["E20"], "Pending");
  // The total follows the last cycle row: 9 + 12 = 21.
  EXPECT_EQ(income.cells["B21"], "Total");
  EXPECT_EQ(income.cells["C21"], "3000");
  EXPECT_EQ(income.cells["H21"], "330");

  const auto& pending = book.sheets[2];
  EXPECT_EQ(pending.widths, (QList<double>{40, 25, 40, 15, 15}));
  EXPECT_EQ(pending.cells["C2"], "Paint");
  EXPECT_EQ(pending.cells["D2"], "400");
  EXPECT_EQ(pending.cells["E2"], "Pending");
  EXPECT_FALSE(book.raw.contains("Sheet1"));
}

TEST(LedgerWorkbookTest, OpenContractHasHeadingAndTotalRowsAndNoOwnerRowWithoutOwners) {
  test::FakeClock clock(DateTime::utc(2024, 12, 15, 9));
  ReportRecords records = test::sunriseLedger();
  // Index 1 is the building, the only property of the fixture that has owners.
  records.properties[1].owners.reset();
  records.contracts[0].contractEndDate.reset();
  records.contracts[0].contractStartDate = test::day(2025, 1, 1);  // not started yet: no cycle before now
  records.payments.clear();
  auto bytes = buildLedgerWorkbook(records, clock);
  ASSERT_TRUE(bytes.ok());
  const auto book = test::readWorkbook(bytes.value());
  EXPECT_EQ(book.sheets[0].cells["A4"], "Contract Duration") << "no owner row";
  const auto& income = book.sheets[1];
  // Without the owner row the headings move up from row 8 to 7, and with no cycle rows the total
  // comes directly after them.
  EXPECT_EQ(income.cells["A7"], "Due Date");
  EXPECT_EQ(income.cells["B8"], "Total");
  EXPECT_EQ(income.cells["C8"], "0");
}

TEST(XlsxWorkbookTest, SheetNamesAreValidAndUnique) {
  EXPECT_EQ(XlsxWorkbook::validSheetName("a/b:c*d?e[f]g\\h", {}), "a_b_c_d_e_f_g_h");
  EXPECT_EQ(XlsxWorkbook::validSheetName(QString(40, 'x'), {}).size(), 31);
  // A taken name is matched without regard to case.
  EXPECT_EQ(XlsxWorkbook::validSheetName("Summary", {"summary"}), "Summary (2)");
  // The suffix counts towards the limit of 31, so the name is cut to 27 characters to make room
  // for the 4 of " (2)".
  EXPECT_EQ(XlsxWorkbook::validSheetName(QString(31, 'y'), {QString(31, 'y')}), QString(27, 'y') + " (2)");
  EXPECT_EQ(XlsxWorkbook::validSheetName("''", {}), "Sheet");
}

}  // namespace
}  // namespace tenvora
