/*
 * Checks the tax arithmetic on a worksheet without any screen. A table of cases sets country,
 * owner, deduction and method, types income and expenses as text, and compares taxable income, tax
 * and the formula shown. Single tests then cover currency order, negative income, the text of a
 * custom rate and additional expenses. The last group feeds dated payments and logs to the
 * worksheet to see which fall in its period, under both calendars.
 */
#include <gtest/gtest.h>

#include "core/calendar/CalendarMode.h"
#include "tests/features/tax/TaxFixtures.h"

using namespace tenvora;

namespace {

// One row of the table: the settings and typed texts that go in, then the three results expected.
// Income and expenses are texts because the worksheet parses what a user types, separators and
// unreadable input included.
struct TaxCase {
  // Becomes the suffix of the test's name, so it has to be unique and made of letters and digits.
  const char* name;
  std::string country;
  OwnerType owner;
  DeductionMethod deduction;
  IndividualCalculationMethod method;
  bool useTable;
  const char* income;
  const char* expenses;
  double taxable;
  double tax;
  const char* formula;
};

class TaxComputation : public ::testing::TestWithParam<TaxCase> {};

TEST_P(TaxComputation, GivesTaxableIncomeTaxAndFormula) {
  const auto& c = GetParam();
  test::TaxSettings settings{.country = c.country};
  auto sheet = test::worksheetFor(settings);
  sheet.setOwnerType(c.owner);
  sheet.setDeductionMethod(c.deduction);
  sheet.setCalculationMethod(c.method);
  sheet.setUseDeductionTable(c.useTable);
  sheet.setIncomeText(QString::fromLatin1(c.income));
  sheet.setPropertyExpensesText(QString::fromLatin1(c.expenses));
  // The amounts are compared with a small tolerance for rounding in doubles, but the formula has
  // to match to the character.
  EXPECT_NEAR(sheet.taxableIncome(), c.taxable, 1e-6);
  EXPECT_NEAR(sheet.calculatedTax(), c.tax, 1e-6);
  EXPECT_EQ(sheet.appliedFormula(), QString::fromUtf8(c.formula));
}

using O = OwnerType;
using D = DeductionMethod;
using M = IndividualCalculationMethod;

INSTANTIATE_TEST_SUITE_P(
    Cases, TaxComputation,
    ::testing::Values(
        TaxCase{"TableMethod", "ET", O::individual, D::itemized, M::brackets, true, "100,000", "20,000", 80000,
                10000, "(80,000 Br * 20.0%) - 6,000 Br"},
        TaxCase{"Progressive", "ET", O::individual, D::itemized, M::brackets, false, "100,000", "20,000", 80000,
                10000, "(24,000 Br * 15.0%) + (32,000 Br * 20.0%)"},
        // The property expenses do not count with the standard deduction.
        TaxCase{"Standard", "ET", O::individual, D::standard, M::brackets, true, "100,000", "20,000", 50000, 4000,
                "(50,000 Br * 20.0%) - 6,000 Br"},
        TaxCase{"Corporate", "ET", O::corporate, D::itemized, M::brackets, true, "100,000", "20,000", 80000, 24000,
                "80,000 Br * 30%"},
        TaxCase{"FlatRate", "TZ", O::individual, D::itemized, M::flatRate, true, "100,000", "20,000", 80000, 8000,
                "80,000 Br * 10%"},
        TaxCase{"ExpensesAboveIncomeTable", "ET", O::individual, D::itemized, M::brackets, true, "10,000", "20,000",
                0, 0, "(0 Br * 0.0%) - 0 Br"},
        TaxCase{"ExpensesAboveIncomeProgressive", "ET", O::individual, D::itemized, M::brackets, false, "10,000",
                "20,000", 0, 0, "No Tax Payable"},
        TaxCase{"NoIncome", "US", O::individual, D::itemized, M::brackets, false, "0", "0", 0, 0, "No Tax Payable"},
        // Between 11,600 and 11,601 the income still belongs to the first row.
        TaxCase{"TableBetweenRows", "US", O::individual, D::itemized, M::brackets, true, "11600.5", "0", 11600.5,
                1160.05, "(11,601 Br * 10.0%) - 0 Br"},
        // Slices start at the previous row's max, so the unit above 11,600 is taxed at 12 %.
        TaxCase{"ProgressiveBetweenRows", "US", O::individual, D::itemized, M::brackets, false, "11,601", "0",
                11601, 1160.12, "(11,600 Br * 10.0%) + (1 Br * 12.0%)"},
        // The default configuration reads the table's exact deduction, not the "1,999" shown.
        TaxCase{"ExactDeduction", "ZW", O::individual, D::itemized, M::brackets, true, "20,000", "0", 20000,
                2000.8, "(20,000 Br * 20.0%) - 1,999 Br"},
        // A refund-heavy year: no negative deduction lifts the taxable income above the income.
        TaxCase{"NegativeIncomeStandard", "ET", O::individual, D::standard, M::brackets, true, "-5,000", "0", 0, 0,
                "(0 Br * 0.0%) - 0 Br"},
        TaxCase{"UnparsableIncome", "ET", O::corporate, D::itemized, M::brackets, true, "abc", "0", 0, 0,
                "0 Br * 30%"}),
    [](const auto& info) { return std::string(info.param.name); });

// The symbol follows the base currency, not the country: the US cases above show Br because their
// base currency was left at its default.
TEST(TaxComputationDetails, DollarFormulaPutsTheSymbolFirst) {
  test::TaxSettings settings{.country = "US", .baseCurrency = "USD"};
  auto sheet = test::worksheetFor(settings);
  sheet.setIncomeText(QStringLiteral("20,000"));
  EXPECT_EQ(sheet.appliedFormula(), QStringLiteral("($ 20,000 * 12.0%) - $ 232"));
}

TEST(TaxComputationDetails, NegativeIncomeLeavesANegativeNetIncome) {
  test::TaxSettings settings;
  auto sheet = test::worksheetFor(settings);
  sheet.setDeductionMethod(DeductionMethod::standard);
  sheet.setIncomeText(QStringLiteral("-5,000"));
  // Half of -5,000 would be a deduction of -2,500, which is held at zero. The net income therefore
  // keeps the full loss, although the taxable income stops at zero.
  EXPECT_DOUBLE_EQ(sheet.deductibleExpenses(), 0);
  EXPECT_DOUBLE_EQ(sheet.netIncome(), -5000);
}

// The rate is stored as a fraction, and 0.07 times 100 is not exactly 7 in a double. Only the
// 6,000 above the row's start at 24,000 is taxed by it.
TEST(TaxComputationDetails, CustomRateOfSevenShowsTheDoublesShortestText) {
  test::TaxSettings settings;
  auto sheet = test::worksheetFor(settings);
  sheet.setUseDeductionTable(false);
  sheet.setBracketRateText(1, QStringLiteral("7"));
  sheet.setIncomeText(QStringLiteral("30,000"));
  EXPECT_EQ(sheet.appliedFormula(), QStringLiteral("(6,000 Br * 7.000000000000001%)"));
}

TEST(TaxComputationDetails, AdditionalExpensesAreDeductedAndSummedWhateverTheMethod) {
  test::TaxSettings settings;
  auto sheet = test::worksheetFor(settings);
  sheet.setIncomeText(QStringLiteral("100,000"));
  sheet.addAdditionalExpense({.id = "a", .description = QStringLiteral("Paint"), .amount = 5000});
  sheet.addAdditionalExpense({.id = "b", .description = QStringLiteral("Locks"), .amount = 1000});
  EXPECT_DOUBLE_EQ(sheet.deductibleExpenses(), 6000);
  EXPECT_DOUBLE_EQ(sheet.additionalExpensesTotal(), 6000);

  // The entry is found by its old id and may take a new one. With 2,000 in place of 5,000 the sum
  // falls from 6,000 to 3,000.
  ASSERT_TRUE(sheet.replaceAdditionalExpense("a", {.id = "c", .description = QStringLiteral("Roof"), .amount = 2000}));
  ASSERT_EQ(sheet.additionalExpenses().size(), 2u);
  EXPECT_EQ(sheet.additionalExpenses()[0].id, "c");  // in place, with the new id
  EXPECT_DOUBLE_EQ(sheet.deductibleExpenses(), 3000);
  // No entry carries the id "a" any longer, so nothing is replaced.
  EXPECT_FALSE(sheet.replaceAdditionalExpense("a", {}));

  sheet.setDeductionMethod(DeductionMethod::standard);
  // The standard deduction is half of the 100,000 and does not include the additional expenses,
  // yet their own total is still kept.
  EXPECT_DOUBLE_EQ(sheet.deductibleExpenses(), 50000);
  EXPECT_DOUBLE_EQ(sheet.additionalExpensesTotal(), 3000);

  sheet.removeAdditionalExpense("c");
  EXPECT_DOUBLE_EQ(sheet.additionalExpensesTotal(), 1000);
}

class TaxTotals : public ::testing::Test {
 protected:
  // The calendar mode is shared by the whole process, so it is put back after each test, also
  // after a failed one, or later tests would get other periods.
  void TearDown() override { setEthiopianCalendarEnabled(false); }
};

TEST_F(TaxTotals, CountThePeriodsDaysBothEndsIncludedWholeDays) {
  // Only the first two payments lie in 2024 and carry an amount; the last two lack an amount or a
  // date and add nothing.
  const std::vector<Payment> payments{
      test::paymentOn(DateTime::local(2024, 1, 1), 1000),
      test::paymentOn(DateTime::local(2024, 12, 31, 23, 30), 2000.6),  // later on the last day still counts
      test::paymentOn(DateTime::local(2025, 1, 1), 4000),
      test::paymentOn(DateTime::local(2023, 12, 31, 23, 59), 8000),
      test::paymentOn(DateTime::local(2024, 5, 1), std::nullopt),
      Payment{},
  };
  const std::vector<PropertyLog> logs{
      test::expenseLog(DateTime::local(2024, 12, 31, 18, 0), 300),
      test::expenseLog(std::nullopt, 500),                                 // unresolved
      test::expenseLog(DateTime::local(2024, 3, 1), 700, "maintenance"),  // not an expense
      test::expenseLog(DateTime::local(2025, 1, 1), 900),
      test::expenseLog(DateTime::local(2024, 3, 1), std::nullopt),
  };
  test::TaxSettings settings;
  auto sheet = test::worksheetFor(settings, payments, logs);
  EXPECT_EQ(sheet.periodStart(), DateTime::local(2024, 1, 1));
  EXPECT_EQ(sheet.periodEnd(), DateTime::local(2024, 12, 31));
  // 1,000 and 2,000.6 make 3,000.6, which the field rounds to 3,001. The taxable income below
  // starts from that rounded text: 3,001 less 300 is 2,701.
  EXPECT_EQ(sheet.incomeField(), QStringLiteral("3,001"));
  EXPECT_EQ(sheet.propertyExpensesField(), QStringLiteral("300"));
  EXPECT_DOUBLE_EQ(sheet.taxableIncome(), 2701);

  // A new period overwrites what the user typed.
  sheet.setIncomeText(QStringLiteral("99"));
  // Start and end may be the same day, and that day's payment and expense both count.
  sheet.setPeriod(DateTime::local(2025, 1, 1), DateTime::local(2025, 1, 1));
  EXPECT_EQ(sheet.incomeField(), QStringLiteral("4,000"));
  EXPECT_EQ(sheet.propertyExpensesField(), QStringLiteral("900"));
}

TEST_F(TaxTotals, EthiopianYearRunsFromMeskeremToPagume) {
  // Has to come before the worksheet is made, since its first period is worked out from the
  // calendar in force then.
  setEthiopianCalendarEnabled(true);
  // One payment on the evening of the last day and one on the day after it, so only the 100 may
  // appear as income.
  const std::vector<Payment> payments{test::paymentOn(DateTime::local(2024, 9, 10, 20, 0), 100),
                                      test::paymentOn(DateTime::local(2024, 9, 11), 1)};
  test::TaxSettings settings;
  auto sheet = test::worksheetFor(settings, payments);
  // Ethiopian 2016 began on 12 September 2023 and ended with Pagume 5 on 10 September 2024.
  EXPECT_EQ(sheet.periodStart(), DateTime::local(2023, 9, 12));
  EXPECT_EQ(sheet.periodEnd(), DateTime::local(2024, 9, 10));
  EXPECT_EQ(sheet.incomeField(), QStringLiteral("100"));
}

}  // namespace
