/*
 * Builds rental ledger PDFs from the sunrise ledger and checks the text, page count, raw bytes and
 * font list that come back. The clock stands at 15 June 2025, and that date decides which unpaid
 * cycles read as overdue and which as due. The tests change copies of the records to cover several
 * contracts, a table longer than a page, Amharic output and absent records. Rasterized pages are
 * written along the way for looking at by eye.
 */
#include <QRegularExpression>
#include <gtest/gtest.h>

#include "features/reports/data/RentalLedgerPdf.h"
#include "tests/features/reports/ReportFixtures.h"
#include "tests/support/FakeClock.h"

namespace tenvora {
namespace {

class LedgerPdfTest : public ::testing::Test {
 protected:
  test::FakeClock clock{DateTime::utc(2025, 6, 15, 9)};
};

// Collapses line breaks and column padding, so a table row can be matched as one phrase.
QString squeeze(const QString& text) { return text.simplified(); }

TEST_F(LedgerPdfTest, ShowsHeaderSummaryCardsCycleRowsAndExpenses) {
  auto pdf = buildRentalLedgerPdf(test::sunriseLedger(), {"ETB"}, clock);
  ASSERT_TRUE(pdf.ok()) << pdf.failure().message;
  test::rasterizePdf(pdf.value(), "ledger-en", 1, 2);
  const QString text = squeeze(test::pdfText(pdf.value()));
  // Three of twelve terms at 1,000 give 3,000 collected out of 12,000. The net of 2,750 takes off
  // the resolved 250 alone, while the expense total of 650 also includes the pending 400.
  for (const char* part : {"Tenvora", "Property Manager", "Rental Ledger - Contract #1", "Contract Summary",
                           "Sunrise - Tower B - 2nd Floor - Room - 101", "Bekele", "Abebe Kebede", "12 Months",
                           "3 / 12 Terms", "3,000 Br", "12,000 Br", "2,750 Br", "Property Expenses", "Plumbing",
                           "Total Expense: 650 Br"})
    EXPECT_TRUE(text.contains(part)) << part;
  // The row reads cycle number, due date, paid date, amount, months and status. An unpaid cycle
  // has "-" for the paid date, and its status turns on whether the due date lies before 15 June: 1
  // April is overdue, 1 July is due.
  EXPECT_TRUE(text.contains(QRegularExpression("3 Mar 1, 2025 Mar 3, 2025 1,000 Br 1 Paid")));
  EXPECT_TRUE(text.contains(QRegularExpression("4 Apr 1, 2025 - 1,000 Br 1 Overdue")));
  EXPECT_TRUE(text.contains(QRegularExpression("7 Jul 1, 2025 - 1,000 Br 1 Due")));
  // Looked for in the raw bytes because a link is an annotation and does not show up in the
  // extracted text.
  EXPECT_TRUE(pdf.value().contains("/URI")) << "the site line carries a link";
}

TEST_F(LedgerPdfTest, WritesAmountsUnconvertedInTheGivenCodeAndNumbersContractsNewestFirst) {
  ReportRecords records = test::sunriseLedger();
  // This contract starts in 2024, so it takes number 1 and the ledger's own contract moves to
  // number 2.
  records.contracts.push_back(test::contract("c0", "t1", "room", test::day(2024, 1, 1), test::day(2024, 6, 1)));
  auto pdf = buildRentalLedgerPdf(records, {"USD"}, clock);
  ASSERT_TRUE(pdf.ok());
  const QString text = squeeze(test::pdfText(pdf.value()));
  EXPECT_TRUE(text.contains("Rental Ledger - Contract #2"));
  EXPECT_TRUE(text.contains("Rental Ledger - Contract #1"));
  // The code changes how an amount is written and not its value: the same 3,000 reads "3,000 Br"
  // under ETB.
  EXPECT_TRUE(text.contains("$ 3,000.00")) << "the 3,000 collected, never converted";
  EXPECT_GE(test::pdfPageCount(pdf.value()), 3) << "each contract starts its own page run";
}

TEST_F(LedgerPdfTest, LongTableContinuesOnNumberedPagesWithItsHeader) {
  ReportRecords records = test::sunriseLedger();
  records.contracts[0].contractEndDate = test::day(2030, 1, 1);  // 60 monthly cycles
  auto pdf = buildRentalLedgerPdf(records, {"ETB"}, clock);
  ASSERT_TRUE(pdf.ok());
  const int pages = test::pdfPageCount(pdf.value());
  ASSERT_GE(pages, 3);
  const QString text = test::pdfText(pdf.value());
  // The total in each footer has to match the real page count, so the text is checked for each
  // page number together with that total.
  for (int page = 1; page <= pages; ++page)
    EXPECT_TRUE(text.contains(QStringLiteral("Page %1 / %2").arg(page).arg(pages))) << page;
  // One match would mean that the header appears on the first page of the table alone, leaving the
  // continued rows without column names.
  EXPECT_GE(text.count("Actual Paid Date"), 2) << "the header row repeats on the continued page";
  test::rasterizePdf(pdf.value(), "ledger-long", 2, 2);
}

TEST_F(LedgerPdfTest, AmharicTextsComeBackInEthiopicFromAnEmbeddedFace) {
  // Holds the language for the whole test, so translate() below words its text in the same
  // language as the PDF.
  test::ReportLanguage amharic(true, true);
  auto pdf = buildRentalLedgerPdf(test::sunriseLedger(), {"ETB"}, clock);
  ASSERT_TRUE(pdf.ok());
  test::rasterizePdf(pdf.value(), "ledger-am", 1, 1);
  const QString text = test::pdfText(pdf.value());
  EXPECT_TRUE(text.contains(translate("rentalLedger")));
  EXPECT_TRUE(text.contains(QRegularExpression("[\\x{1200}-\\x{137F}]"))) << "Ethiopic letters";
  // The number column reads "ቁ." (number), not the refusal "no".
  EXPECT_TRUE(text.contains(QString::fromUtf8("ቁ.")));
  EXPECT_FALSE(text.contains(QString::fromUtf8("አይ")));
  // Finding the letters in the text does not prove that they can be drawn elsewhere. The font list
  // shows whether the Ethiopic face is embedded.
  const QString fonts = test::pdfFontList(pdf.value());
  const auto ethiopic = fonts.split('\n').filter("Ethiopic");
  ASSERT_FALSE(ethiopic.isEmpty()) << qPrintable(fonts);
  EXPECT_TRUE(ethiopic.front().contains(" yes ")) << "embedded: " << qPrintable(ethiopic.front());
}

TEST_F(LedgerPdfTest, MissingRecordsStillBuildAndAMissingIconFails) {
  ReportRecords records = test::sunriseLedger();
  // Without an agreement there is no rent to add up, hence the 0 Br total. The tenant and the
  // property fall back to placeholder words instead of failing the build.
  records.agreements.clear();
  records.tenants.clear();
  records.properties.clear();
  auto pdf = buildRentalLedgerPdf(records, {"ETB"}, clock);
  ASSERT_TRUE(pdf.ok());
  const QString text = squeeze(test::pdfText(pdf.value()));
  EXPECT_TRUE(text.contains("No Tenant"));
  EXPECT_TRUE(text.contains("Property: N/A"));
  EXPECT_TRUE(text.contains("Total Rent to Be Collected 0 Br"));

  // An unreadable icon is treated differently from absent records: the result is a failure and not
  // a PDF without its icon.
  auto failed = buildRentalLedgerPdf(test::sunriseLedger(), {"ETB"}, clock, std::nullopt, {.icon = ":/missing.png"});
  EXPECT_FALSE(failed.ok());
}

}  // namespace
}  // namespace tenvora
