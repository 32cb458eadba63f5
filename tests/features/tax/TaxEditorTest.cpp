/*
 * Covers what the user edits on the worksheet: its opening values per country, the bracket rows,
 * the percent fields and the filters on typed text. Bracket rows are held as texts, and a change
 * to one row can move the start of the next and refresh the slice taxes. Input that does not fit
 * stays as typed and is reported as an error. Validation and formatting are also tried alone, one
 * text at a time.
 */
#include <gtest/gtest.h>

#include "core/calendar/format/PatternInputFormatter.h"
#include "features/finance/domain/tax/TaxInputFormatters.h"
#include "tests/features/tax/TaxFixtures.h"

using namespace tenvora;

namespace {

// Expected opening values for one country. Rates are the texts of the fields, while the row count
// is that of the bracket editor.
struct SetupCase {
  std::string country;
  IndividualCalculationMethod method;
  const char* standardRate;
  const char* corporateRate;
  const char* flatRate;
  size_t rows;
  const char* countryName;
};

class TaxSetup : public ::testing::TestWithParam<SetupCase> {};

TEST_P(TaxSetup, OpensWithTheCountrysRulesAndTheYearsTotals) {
  const auto& c = GetParam();
  test::TaxSettings settings{.country = c.country};
  // One payment and one expense inside 2024, so that the opening totals are known to be 1,200 and
  // 200.
  auto sheet = test::worksheetFor(settings, {test::paymentOn(DateTime::local(2024, 3, 1), 1200)},
                                  {test::expenseLog(DateTime::local(2024, 4, 1), 200)});
  EXPECT_EQ(sheet.countryCode(), c.country);  // as the settings hold it
  EXPECT_EQ(sheet.calculationMethod(), c.method);
  EXPECT_EQ(sheet.ownerType(), OwnerType::individual);
  EXPECT_EQ(sheet.deductionMethod(), DeductionMethod::itemized);
  EXPECT_TRUE(sheet.useDeductionTable());
  EXPECT_EQ(sheet.standardRateField(), QString::fromLatin1(c.standardRate));
  EXPECT_EQ(sheet.corporateRateField(), QString::fromLatin1(c.corporateRate));
  EXPECT_EQ(sheet.flatRateField(), QString::fromLatin1(c.flatRate));
  EXPECT_EQ(sheet.bracketEditorRows().size(), c.rows);
  EXPECT_EQ(sheet.countryDisplayName(), QString::fromLatin1(c.countryName));
  EXPECT_EQ(sheet.incomeField(), QStringLiteral("1,200"));
  EXPECT_EQ(sheet.propertyExpensesField(), QStringLiteral("200"));
  EXPECT_TRUE(sheet.isCalculated());
}

using M = IndividualCalculationMethod;
// The lower-case "tz" still finds Tanzania's flat rate and name. KE shows its code instead of a
// name and has the same opening values as ET.
INSTANTIATE_TEST_SUITE_P(Countries, TaxSetup,
                         ::testing::Values(SetupCase{"ET", M::brackets, "50", "30", "10", 6, "Ethiopia"},
                                           SetupCase{"tz", M::flatRate, "50", "30", "10", 5, "Tanzania"},
                                           SetupCase{"ZW", M::brackets, "50", "25", "10", 6, "Zimbabwe"},
                                           SetupCase{"US", M::brackets, "50", "21", "10", 7, "United States"},
                                           SetupCase{"KE", M::brackets, "50", "30", "10", 6, "KE"}));

TEST(TaxBracketEditor, LoadsTheEthiopianScaleAsWholeUnitTexts) {
  test::TaxSettings settings;
  auto sheet = test::worksheetFor(settings);
  const auto& rows = sheet.bracketEditorRows();
  const QStringList mins{"0", "24,000", "48,000", "84,000", "120,000", "168,000"};
  const QStringList maxes{"24,000", "48,000", "84,000", "120,000", "168,000", "∞"};
  const QStringList rates{"0.0", "15.0", "20.0", "25.0", "30.0", "35.0"};
  // Each deduction makes the table agree with taxing by slices: at 48,000 the rate rises by 5
  // points, which adds 2,400 to the 3,600 before it and gives 6,000.
  const QStringList deductions{"0", "3,600", "6,000", "10,200", "16,200", "24,600"};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(rows[i].min, mins[i]);
    EXPECT_EQ(rows[i].max, maxes[i]);
    EXPECT_EQ(rows[i].rate, rates[i]);
    EXPECT_EQ(rows[i].deduction, deductions[i]);
    // Slice taxes stay at zero until the user leaves the default configuration.
    EXPECT_EQ(rows[i].sliceTax, QStringLiteral("0"));
  }
  EXPECT_DOUBLE_EQ(rows[5].slider, 35);
  // The computation keeps the exact edges while the rows are as loaded.
  EXPECT_DOUBLE_EQ(sheet.bracketRows()[1].min, 24000.01);
}

// Rows are counted from zero, so row 1 is the 15 % bracket from 24,000 to 48,000.
TEST(TaxBracketEditor, CustomMaxMovesTheNextMinAndRefreshesSliceTaxes) {
  test::TaxSettings settings;
  auto sheet = test::worksheetFor(settings);
  sheet.setUseDeductionTable(false);
  EXPECT_DOUBLE_EQ(sheet.bracketRows()[1].min, 24000);  // the texts from now on
  sheet.setBracketMaxText(1, QStringLiteral("60,000"));
  // This reference stays in use across the edits below, so each check sees the rows as they are at
  // that moment.
  const auto& rows = sheet.bracketEditorRows();
  EXPECT_EQ(rows[2].min, QStringLiteral("60,000"));
  // From 24,000 to 60,000 is 36,000, and 15 % of that is 5,400.
  EXPECT_EQ(rows[1].sliceTax, QStringLiteral("5,400 Br"));
  // The last row has no upper end, so no slice tax can be given for it.
  EXPECT_EQ(rows[5].sliceTax, QStringLiteral("---"));
  EXPECT_FALSE(sheet.bracketRowErrors()[2]);
  sheet.setBracketMinText(3, QStringLiteral("90,000"));  // the slice shown follows the new width
  // From 90,000 to 120,000 is 30,000, and 25 % of that is 7,500.
  EXPECT_EQ(rows[3].sliceTax, QStringLiteral("7,500 Br"));

  // Slider and rate text follow each other, but the slider ends at 60 while the text may go up to
  // 100. A text that is not a number puts the slider at 0.
  sheet.setBracketSlider(2, 25);
  EXPECT_EQ(rows[2].rate, QStringLiteral("25"));
  sheet.setBracketRateText(2, QStringLiteral("100"));
  EXPECT_DOUBLE_EQ(rows[2].slider, 60);
  sheet.setBracketRateText(2, QStringLiteral("."));
  EXPECT_DOUBLE_EQ(rows[2].slider, 0);

  // Back to the default configuration: the country's scale again, custom edits gone.
  sheet.setUseDeductionTable(true);
  EXPECT_EQ(rows[1].max, QStringLiteral("48,000"));
  EXPECT_EQ(rows[2].rate, QStringLiteral("20.0"));
  EXPECT_EQ(rows[1].sliceTax, QStringLiteral("0"));
}

TEST(TaxBracketEditor, AddsBeforeTheOpenRowAndRemovesMiddleRowsOnly) {
  test::TaxSettings settings;
  auto sheet = test::worksheetFor(settings);
  sheet.setUseDeductionTable(false);
  // The open row started at 168,000. The new row takes that start and a width of 50,000, and the
  // open row moves up to 218,000.
  sheet.addBracketRow();
  const auto& rows = sheet.bracketEditorRows();
  ASSERT_EQ(rows.size(), 7u);
  EXPECT_EQ(rows[5].min, QStringLiteral("168,000"));
  EXPECT_EQ(rows[5].max, QStringLiteral("218,000"));
  EXPECT_EQ(rows[5].rate, QStringLiteral("0"));
  EXPECT_EQ(rows[6].min, QStringLiteral("218,000"));
  EXPECT_EQ(rows[6].max, QStringLiteral("∞"));

  // The first and the last row cannot be removed, as the scale needs its start at zero and its
  // open end.
  EXPECT_FALSE(sheet.removeBracketRow(0));
  EXPECT_FALSE(sheet.removeBracketRow(6));
  // The row from 48,000 to 84,000 goes, and the next one is stretched down to 48,000 so that no
  // gap is left.
  ASSERT_TRUE(sheet.removeBracketRow(2));
  ASSERT_EQ(rows.size(), 6u);
  EXPECT_EQ(rows[2].min, QStringLiteral("48,000"));  // the max of the row before it
  EXPECT_EQ(rows[2].max, QStringLiteral("120,000"));
  for (const auto& error : sheet.bracketRowErrors()) EXPECT_FALSE(error);
}

// Errors are indexed from zero while their messages count from one, so index 2 speaks of bracket
// 3.
TEST(TaxBracketEditor, RefusesOverlapsGapsAndInvertedRowsButKeepsThemAsTyped) {
  test::TaxSettings settings;
  auto sheet = test::worksheetFor(settings);
  sheet.setUseDeductionTable(false);
  sheet.setBracketMinText(2, QStringLiteral("40,000"));  // below the end of row 2
  EXPECT_EQ(*sheet.bracketRowErrors()[2], QStringLiteral("Bracket 3 starts below the end of bracket 2"));
  EXPECT_EQ(*sheet.inputProblem(), QStringLiteral("Bracket 3 starts below the end of bracket 2"));
  EXPECT_EQ(sheet.bracketEditorRows()[2].min, QStringLiteral("40,000"));

  sheet.setBracketMinText(2, QStringLiteral("48,001"));  // a whole-unit step is fine
  EXPECT_FALSE(sheet.bracketRowErrors()[2]);
  // A start 2,000 above the previous end leaves income that no bracket covers, unlike the single
  // unit allowed above.
  sheet.setBracketMinText(2, QStringLiteral("50,000"));
  EXPECT_EQ(*sheet.bracketRowErrors()[2], QStringLiteral("Bracket 3 leaves a gap after bracket 2"));

  sheet.setBracketMinText(2, QStringLiteral("48,000"));
  sheet.setBracketMaxText(2, QStringLiteral("30,000"));  // row 4 follows it to 30,000 and stays valid
  // The error belongs to the inverted row alone, because the next row's start moved along with the
  // changed maximum.
  const auto errors = sheet.bracketRowErrors();
  EXPECT_EQ(*errors[2], QStringLiteral("Bracket 3 ends below its start"));
  EXPECT_FALSE(errors[3]);

  // The flat-rate method reads no brackets, so nothing is refused.
  sheet.setCalculationMethod(IndividualCalculationMethod::flatRate);
  EXPECT_FALSE(sheet.inputProblem());
}

TEST(TaxBracketEditor, PercentFieldsAbove100AreRefusedWhereTheyAreShown) {
  test::TaxSettings settings;
  auto sheet = test::worksheetFor(settings);
  // The value is kept while its field is hidden, and is checked once the owner type makes it
  // count.
  sheet.setCorporateRateText(QStringLiteral("150"));
  EXPECT_FALSE(sheet.inputProblem());  // the corporate field is hidden for an individual
  sheet.setOwnerType(OwnerType::corporate);
  EXPECT_EQ(*sheet.inputProblem(), QStringLiteral("Flat Tax Rate: Exceeds 100%"));
  sheet.setCorporateRateText(QStringLiteral("100"));
  EXPECT_FALSE(sheet.inputProblem());
}

TEST(TaxBracketEditor, ValidatesRateTexts) {
  // An empty text passes, and 100 itself is still allowed. A comma is not accepted as a decimal
  // sign.
  const std::vector<std::pair<const char*, std::optional<QString>>> cases{
      {"", std::nullopt},
      {"15", std::nullopt},
      {"100", std::nullopt},
      {".", QStringLiteral("Invalid number")},
      {"1,5", QStringLiteral("Invalid number")},
      {"-1", QStringLiteral("Cannot be negative")},
      {"100.5", QStringLiteral("Exceeds 100%")},
  };
  for (const auto& [text, error] : cases)
    EXPECT_EQ(TaxWorksheet::validateBracketValue(QString::fromLatin1(text)), error) << text;
}

TEST(TaxInputFormatters, RateKeepsALeadingNumberAndClampsTo100) {
  // This filter stops at the first character that cannot continue the number: "12a3" gives 12, and
  // a leading minus leaves nothing.
  const BracketRateInputFormatter rate;
  const auto typed = [&](const char* text) {
    return rate.formatEditUpdate({}, EditValue::withCaretAtEnd(QString::fromLatin1(text)));
  };
  EXPECT_EQ(typed("150"), EditValue::withCaretAtEnd(QStringLiteral("100")));
  EXPECT_EQ(typed("12a3").text, QStringLiteral("12"));
  EXPECT_EQ(typed("1.2.3").text, QStringLiteral("1.2"));
  EXPECT_EQ(typed(".").text, QStringLiteral("."));
  EXPECT_EQ(typed("-5").text, QString());

  const AsciiDigitsInputFormatter digits;  // the percent fields' formatter
  // Unlike the rate filter, this one drops the letter and keeps the digits after it. The caret
  // moves back from 2 to 1 because one character before it was removed.
  EXPECT_EQ(digits.formatEditUpdate({}, EditValue::withCaret(QStringLiteral("1a2"), 2)),
            EditValue::withCaret(QStringLiteral("12"), 1));
  EXPECT_EQ(digits.formatEditUpdate({}, EditValue::withCaretAtEnd(QStringLiteral("45"))).text, QStringLiteral("45"));
}

}  // namespace
