/*
 * Builds tax reports and rental agreements as PDF bytes, extracts their text with the poppler
 * tools and looks for expected phrases. The tax report is fed JSON, so tests alter single fields
 * of one recorded data set to reach the variants and the failures; the agreement is fed typed
 * records and strings. Both are also built in Amharic with the Ethiopian calendar, where the font
 * list shows whether Ethiopic letters have a font. Image files are written along the way for
 * viewing and are not compared.
 */
#include <QDir>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <limits>

#include "core/calendar/CalendarMode.h"
#include "core/l10n/Translate.h"
#include "features/finance/domain/tax/TaxReportData.h"
#include "features/reports/data/RentalAgreementPdf.h"
#include "features/reports/data/TaxReportPdf.h"
#include "features/reports/presentation/DocumentExports.h"
#include "tests/features/reports/ReportFixtures.h"
#include "tests/features/reports/ReportUiFixture.h"

namespace tenvora {
namespace {

using test::day;

// The figures fit together: 8000 of property expenses plus 1500 and 500 make 10000, and 120000
// less that leaves 110000. The tax is recorded as 0 although the formula text works out to 110,000
// x 0.15 - 7,200 = 9,300. The expected "- 0 Br" therefore depends on the report printing recorded
// values instead of calculating them again.
TaxReportData recordedTaxData() {
  TaxReportData d;
  d.startDate = day(2024, 1, 1);
  d.endDate = day(2024, 12, 31);
  d.ownerType = OwnerType::individual;
  d.deductionMethod = DeductionMethod::itemized;
  d.totalYearlyIncome = 120000;
  d.totalYearlyPropertyExpenses = 8000;
  d.additionalExpenses = {{"Insurance", 1500}, {"Agent fee", 500}};
  d.totalYearlyExpenses = 10000;
  d.taxableIncome = 110000;
  d.calculatedTax = 0;
  d.netIncome = 110000;
  d.appliedFormula = "Tax = 110,000 x 15% - 7,200";
  // The infinite upper bound marks the last bracket, which has to appear as "Over 60,000 Br"
  // rather than as a range.
  d.taxBrackets = {{0, 60000, 0.1, 0}, {60000, std::numeric_limits<double>::infinity(), 0.15, 7200}};
  d.isPiecewiseCalculation = true;
  d.taxCountryConfig.countryCode = "ET";
  d.taxCountryConfig.countryName = "Ethiopia";
  return d;
}

class TaxReportTest : public test::ReportUiFixture {};

TEST_F(TaxReportTest, ShowsConfigurationBreakdownBracketsAndJurisdiction) {
  auto pdf = buildTaxReportPdf("ETB", day(2024, 6, 1), recordedTaxData().toJson(), *clock);
  ASSERT_TRUE(pdf.ok()) << pdf.failure().message;
  test::rasterizePdf(pdf.value(), "tax-en", 1, 1);
  // simplified() reduces the column padding to single spaces, so a table row can be matched as one
  // phrase such as "Insurance 1,500 Br".
  const QString text = test::pdfText(pdf.value()).simplified();
  for (const char* part : {"Yearly Tax Report", "Tax Period: Jan 1, 2024 - Dec 31, 2024", "Individual (Custom Brackets)",
                           "Itemized", "- 10,000 Br", "- 0 Br", "Insurance 1,500 Br", "Agent fee 500 Br",
                           "Total Deductions 10,000 Br", "Tax Brackets Used", "0 Br - 60,000 Br 10.0% 0 Br",
                           "Over 60,000 Br 15.0% 7,200 Br", "Tax = 110,000 x 15% - 7,200", "Tax Jurisdiction: Ethiopia",
                           "Page 1 / 2", "Page 2 / 2"})
    EXPECT_TRUE(text.contains(part)) << part << "\n" << qPrintable(text);
  // No camel-case key may show through; one would mean a text that was never translated.
  EXPECT_EQ(test::rawKeysIn(text, false), QStringList());
}

TEST_F(TaxReportTest, VariantsOfTheConfigurationAndDefaults) {
  // change edits the recorded JSON before the build; present and absent list phrases the text must
  // and must not contain.
  struct Case {
    const char* name;
    std::function<void(Json&)> change;
    std::vector<const char*> present, absent;
  };
  // The standard method takes 50% of 120,000, which gives 60,000, and leaves the itemized
  // Insurance out. When the dates are missing, the date passed to the builder serves as both start
  // and end of the period. An empty bracket list or country name removes its section, and an
  // expense that has only an amount is still printed.
  const std::vector<Case> cases = {
      {"standard method, corporate", [](Json& j) {
         j["deductionMethod"] = "DeductionMethod.standard";
         j["standardDeductionRate"] = 0.5;
         j["ownerType"] = "OwnerType.corporate";
         j["corporateRate"] = 0.3;
       },
       {"Corporate (Flat Rate: 30%)", "Standard (50%)", "Standard Deduction (50% of Income) 60,000 Br"}, {"Insurance"}},
      {"individual flat rate", [](Json& j) { j["individualFlatRate"] = 0.1; }, {"Individual (Flat Rate: 10%)"}, {}},
      {"no brackets, no country, missing dates", [](Json& j) {
         j["taxBrackets"] = Json::array();
         j.erase("startDate");
         j.erase("endDate");
         j["taxCountryConfig"]["countryName"] = "";
         j["additionalExpenses"] = Json::array({Json::object({{"amount", 5}})});
       },
       {"Tax Period: Jun 1, 2024 - Jun 1, 2024", "Applied Formula:", "- 5 Br"}, {"Tax Brackets Used", "Tax Jurisdiction"}},
  };
  for (const Case& c : cases) {
    // Each case starts from a fresh copy, so the edits of one don't reach the next.
    Json data = recordedTaxData().toJson();
    c.change(data);
    auto pdf = buildTaxReportPdf("ETB", day(2024, 6, 1), data, *clock);
    ASSERT_TRUE(pdf.ok()) << c.name;
    const QString text = test::pdfText(pdf.value()).simplified();
    for (const char* part : c.present) EXPECT_TRUE(text.contains(part)) << c.name << ": " << part << "\n" << qPrintable(text);
    for (const char* part : c.absent) EXPECT_FALSE(text.contains(part)) << c.name << ": " << part;
  }
}

// The year in the file name comes from the date argument, and the stamp behind it from the
// fixture's clock.
TEST_F(TaxReportTest, ExportWritesTheYearFileAndAWrongKindWritesNothing) {
  auto saved = start(exportTaxReportPdf(window, day(2024, 6, 1), recordedTaxData().toJson()));
  pressAction(2);
  ASSERT_TRUE(saved->has_value() && (*saved)->ok());
  EXPECT_EQ((*saved)->value(), home.path() + "/General/Tax_Report_2024_2025-01-31.pdf");

  // A value of the wrong JSON type must make the build fail instead of being replaced by a
  // default, unlike the missing dates above. The loop covers a number, a date, a list and an
  // object.
  for (const char* key : {"totalYearlyIncome", "startDate", "taxBrackets", "taxCountryConfig"}) {
    Json data = recordedTaxData().toJson();
    data[key] = key == std::string("taxCountryConfig") ? Json(5) : Json("oops");
    EXPECT_FALSE(buildTaxReportPdf("ETB", day(2024, 6, 1), data, *clock).ok()) << key;
  }
  Json wrong = recordedTaxData().toJson();
  wrong["calculatedTax"] = "a lot";
  // Clears the success toast of the first save, so the toast checked below can only come from the
  // failed export.
  dismissActiveToast();
  // Another year is used so that the file checked for at the end can't be the one saved above. No
  // button is pressed, as the export ends before a dialog is needed.
  auto failed = start(exportTaxReportPdf(window, day(2025, 6, 1), wrong));
  ASSERT_TRUE(failed->has_value());
  EXPECT_FALSE((*failed)->ok());
  EXPECT_TRUE(QString::fromStdString((*failed)->failure().message).contains("calculatedTax"));
  ASSERT_NE(activeToast(), nullptr);
  EXPECT_EQ(activeToast()->kind(), ToastKind::error);
  EXPECT_FALSE(QFileInfo::exists(home.path() + "/General/Tax_Report_2025_2025-01-31.pdf"));
}

TEST_F(TaxReportTest, AmharicKeysAreEthiopicWhileFixedTextsStayEnglish) {
  // Must exist before the build, and its destructor restores English and the Gregorian calendar
  // even when an ASSERT ends the test early.
  test::ReportLanguage amharic(true, true);
  auto pdf = buildTaxReportPdf("ETB", day(2024, 6, 1), recordedTaxData().toJson(), *clock);
  ASSERT_TRUE(pdf.ok());
  test::rasterizePdf(pdf.value(), "tax-am", 1, 1);
  const QString text = test::pdfText(pdf.value()).simplified();
  EXPECT_TRUE(text.contains(translate("yearlyTaxReport")));
  EXPECT_TRUE(text.contains("Tax Jurisdiction: Ethiopia"));
  EXPECT_TRUE(text.contains("Individual (Custom Brackets)"));
  // The disclaimer sentence is English by design; its words are not keys shown as themselves.
  const QString translatable = QString(text).remove(QRegularExpression(QStringLiteral("Disclaimer:.*Tax Jurisdiction")));
  // In this mode ordinary lower-case English words that happen to be keys are reported as well,
  // which is why the disclaimer had to be cut out first.
  EXPECT_EQ(test::rawKeysIn(translatable, true), QStringList());
  // pdffonts prints one font per line with yes/no columns, embedding among them. The check for an
  // empty list protects the front() call after it.
  const auto ethiopic = test::pdfFontList(pdf.value()).split('\n').filter("Ethiopic");
  ASSERT_FALSE(ethiopic.isEmpty());
  EXPECT_TRUE(ethiopic.front().contains(" yes "));
}

// 11, 12 and 13 take "th" although they end in 1, 2 and 3, while 21, 22, 23 and 31 follow their
// last digit. "month" becomes plural as soon as the cycle is above 1.
TEST(RentalAgreementTest, DueDayOrdinals) {
  const std::vector<std::tuple<int, int, const char*>> cases = {
      {1, 1, "1st of every 1 month"}, {2, 3, "2nd of every 3 months"}, {3, 1, "3rd of every 1 month"},
      {11, 1, "11th of every 1 month"}, {12, 1, "12th of every 1 month"}, {13, 6, "13th of every 6 months"},
      {21, 1, "21st of every 1 month"}, {22, 3, "22nd of every 3 months"}, {23, 1, "23rd of every 1 month"},
      {31, 1, "31st of every 1 month"}, {5, 1, "5th of every 1 month"}};
  for (const auto& [day, cycle, text] : cases) EXPECT_EQ(dueDayText(day, cycle).toStdString(), text);
}

TEST(RentalAgreementTest, TermRentAndPagesOfTheAgreement) {
  test::FakeClock clock(DateTime::utc(2025, 3, 1, 9));
  // Without an end date the agreement runs 12 months, so a start on Mar 15, 2025 expires on Mar
  // 15, 2026. The due day is the day of the start date, here the 15th.
  const Contract open = test::contract("c", "t", "room", day(2025, 3, 15), std::nullopt);
  auto pdf = buildRentalAgreementPdf(test::agreement("a", "c", 3, 3000), open, "ETB", "Lemlem Tadesse", "Sunrise",
                                     "Abebe Kebede", clock);
  ASSERT_TRUE(pdf.ok()) << pdf.failure().message;
  test::rasterizePdf(pdf.value(), "agreement-en", 1, 1);
  const QString raw = test::pdfText(pdf.value());
  const QString text = raw.simplified();
  for (const char* part : {"RENTAL AGREEMENT", "entered into on Mar 15, 2025", "Expiration Date: Mar 15, 2026",
                           "Duration: 12 months (", "Rent per Cycle: 3,000 Br", "Every 3 months",
                           "15th of every 3 months", "0 Br after 5 days", "Security Deposit: 0 Br", "Lemlem Tadesse",
                           "Address: Sunrise", "governed by the laws of Ethiopia", "WITNESSES"})
    EXPECT_TRUE(text.contains(part)) << part << "\n" << qPrintable(text);
  const int pages = test::pdfPageCount(pdf.value());
  ASSERT_GE(pages, 3);
  // Every page has to carry its own number and the true total, so a footer with a fixed or
  // outdated count fails.
  for (int page = 1; page <= pages; ++page)
    EXPECT_TRUE(raw.contains(QStringLiteral("Page %1 of %2").arg(page).arg(pages))) << page;

  // An end before the start gives a duration of 0 months, not a negative one. A missing cycle
  // counts as one month, which also changes the label from "Rent per Cycle" to "Monthly Rent", and
  // a missing rent is printed as zero.
  Contract backwards = open;
  backwards.contractEndDate = day(2024, 1, 1);
  auto monthly = buildRentalAgreementPdf(test::agreement("a", "c", std::nullopt, std::nullopt), backwards, "USD", "L",
                                         "P", "T", clock);
  ASSERT_TRUE(monthly.ok());
  const QString m = test::pdfText(monthly.value()).simplified();
  for (const char* part : {"Duration: 0 months (", "Monthly Rent: $ 0.00", "Every 1 month", "15th of every 1 month",
                           "$ 0.00 after 5 days"})
    EXPECT_TRUE(m.contains(part)) << part << "\n" << qPrintable(m);
}

// The due day follows the calendar in use: the same Mar 15 that gave the 15th above is the 6th day
// of its Ethiopian month. The ordinal phrase itself stays English, while the app name is
// translated and needs an Ethiopic font.
TEST(RentalAgreementTest, EthiopianDatesAndAnEmbeddedEthiopicHeader) {
  test::FakeClock clock(DateTime::utc(2025, 3, 1, 9));
  test::ReportLanguage amharic(true, true);
  auto pdf = buildRentalAgreementPdf(test::agreement("a", "c", 1, 100), test::contract("c", "t", "r", day(2025, 3, 15), {}),
                                     "ETB", "L", "P", "T", clock);
  ASSERT_TRUE(pdf.ok());
  test::rasterizePdf(pdf.value(), "agreement-am", 1, 1);
  const QString text = test::pdfText(pdf.value()).simplified();
  EXPECT_TRUE(text.contains("6th of every 1 month")) << "Megabit 6";
  EXPECT_TRUE(text.contains(translate("appName")));
  EXPECT_TRUE(test::pdfFontList(pdf.value()).contains("Ethiopic"));
}

}  // namespace
}  // namespace tenvora
