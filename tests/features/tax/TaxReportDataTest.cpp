/*
 * Pins the JSON form of the tax report: key order, the way enums, dates and missing values are
 * written, and which fields go empty for each owner and method. Each case sets up a worksheet as a
 * user would, builds the report from it and reads the result. The first covers a country with its
 * own rules, the second one without.
 */
#include <gtest/gtest.h>

#include "tests/features/tax/TaxFixtures.h"

using namespace tenvora;

namespace {

// Keeps the map's own iteration order, so comparing the result with a list checks the order as
// well as the presence of keys.
std::vector<std::string> keysOf(const Json& map) {
  std::vector<std::string> keys;
  for (const auto& [key, value] : map.items()) keys.push_back(key);
  return keys;
}

TEST(TaxReportData, HoldsTheKeysInOrderWithTheirValueForms) {
  // The lower-case code still finds the Ethiopian rules, yet the report repeats it as written.
  test::TaxSettings settings{.country = "et"};
  auto sheet = test::worksheetFor(settings);
  sheet.setIncomeText(QStringLiteral("100,000"));
  sheet.setPropertyExpensesText(QStringLiteral("20,000"));
  sheet.addAdditionalExpense({.id = "x", .description = QStringLiteral("Paint"), .amount = 1500.5});
  const Json map = sheet.buildTaxReportData().toJson();

  EXPECT_EQ(keysOf(map), (std::vector<std::string>{
                             "startDate", "endDate", "ownerType", "deductionMethod", "totalYearlyIncome",
                             "totalYearlyPropertyExpenses", "additionalExpenses", "totalYearlyExpenses",
                             "expensesDeducted", "taxableIncome", "calculatedTax", "netIncome", "appliedFormula",
                             "taxBrackets", "corporateRate", "individualFlatRate", "standardDeductionRate",
                             "isPiecewiseCalculation", "taxCountryConfig"}));
  EXPECT_EQ(map["startDate"], "2024-01-01T00:00:00.000");
  EXPECT_EQ(map["endDate"], "2024-12-31T00:00:00.000");
  EXPECT_EQ(map["ownerType"], "OwnerType.individual");
  EXPECT_EQ(map["deductionMethod"], "DeductionMethod.itemized");
  EXPECT_EQ(map["totalYearlyIncome"], 100000.0);
  EXPECT_EQ(map["additionalExpenses"], Json::parse(R"([{"description":"Paint","amount":1500.5}])"));
  // 20,000 of property expenses plus 1,500.5 for the paint.
  EXPECT_EQ(map["totalYearlyExpenses"], 21500.5);
  EXPECT_EQ(map["expensesDeducted"], true);
  // The tax is read back from the map, so this pins only the relation: 78,499.5 less whatever tax
  // was worked out.
  EXPECT_EQ(map["netIncome"], 100000 - 21500.5 - map["calculatedTax"].get<double>());
  EXPECT_EQ(map["taxBrackets"].size(), 6u);
  // The deduction cancels the tax at the lower edge: 24,000 * 15% - 3,600 = 0.
  EXPECT_EQ(map["taxBrackets"][1], Json::parse(R"({"min":24000.01,"max":48000.0,"rate":0.15,"deduction":3600.0})"));
  // The last bracket has no upper end. Its infinite max has no JSON number, so it is written as
  // null.
  EXPECT_TRUE(map["taxBrackets"][5]["max"].is_null());
  EXPECT_EQ(map["corporateRate"], 0.3);
  EXPECT_TRUE(map["individualFlatRate"].is_null());
  EXPECT_EQ(map["standardDeductionRate"], 0.5);
  EXPECT_EQ(map["isPiecewiseCalculation"], false);
  EXPECT_EQ(map["taxCountryConfig"]["countryCode"], "et");
  EXPECT_EQ(map["taxCountryConfig"]["countryName"], "Ethiopia");
  EXPECT_EQ(map["taxCountryConfig"]["individualNoBooksAllowancePercent"], 0.5);
  EXPECT_TRUE(map["taxCountryConfig"]["presumptiveNotes"].is_string());
}

TEST(TaxReportData, CorporateAndFlatRateChoicesShapeBracketsAndRates) {
  test::TaxSettings settings{.country = "KE"};
  auto sheet = test::worksheetFor(settings);
  sheet.setOwnerType(OwnerType::corporate);
  auto data = sheet.buildTaxReportData();
  EXPECT_TRUE(data.taxBrackets.empty());
  EXPECT_EQ(data.individualFlatRate, std::nullopt);
  EXPECT_TRUE(data.expensesDeducted);  // follows the method, whatever the owner
  EXPECT_EQ(data.toJson()["ownerType"], "OwnerType.corporate");
  EXPECT_TRUE(data.toJson()["taxCountryConfig"]["countryName"].is_null());
  EXPECT_TRUE(data.toJson()["taxCountryConfig"]["presumptiveNotes"].is_null());

  sheet.setCalculationMethod(IndividualCalculationMethod::flatRate);
  data = sheet.buildTaxReportData();
  // The country rules hold no flat rate for KE, so 0.1 does not come from them.
  EXPECT_EQ(data.individualFlatRate, 0.1);
  EXPECT_FALSE(data.expensesDeducted);

  sheet.setOwnerType(OwnerType::individual);
  sheet.setCalculationMethod(IndividualCalculationMethod::brackets);
  sheet.setUseDeductionTable(false);
  data = sheet.buildTaxReportData();
  EXPECT_TRUE(data.isPiecewiseCalculation);
  // The built-in table starts this bracket at 24,000.01, so a plain 24,000 shows that the custom
  // rows were reported.
  EXPECT_DOUBLE_EQ(data.taxBrackets[1].min, 24000);  // custom rows are what the user sees
}

}  // namespace
