/*
 * Checks the pure parts of the tax feature without any widget: formatting of amounts and the
 * per-country rule lookups. Known countries are compared with KE, which has no entry, to separate
 * lookups that fall back to a default from those that return nothing. The bracket scales are also
 * run through the worksheet's own range check.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "features/finance/domain/tax/TaxCountryRules.h"
#include "features/finance/domain/tax/TaxMoney.h"
#include "features/finance/domain/tax/TaxWorksheet.h"
#include "tests/features/tax/TaxFixtures.h"

using namespace tenvora;

namespace {

TEST(TaxMoney, UsesTheBaseCurrencyLookedUpAtEveryCall) {
  test::TaxSettings settings;
  // Taken once and kept while the settings change below, which proves that the reader looks at the
  // live settings and not at a copy.
  const auto reader = settings.reader();
  EXPECT_EQ(formatTaxMoney(reader, 1000), QStringLiteral("1,000 Br"));
  // Passing false drops the symbol, and the half is rounded to a whole amount.
  EXPECT_EQ(formatTaxMoney(reader, 1234567.5, false), QStringLiteral("1,234,568"));
  settings.baseCurrency = "USD";
  EXPECT_EQ(formatTaxMoney(reader, 1000), QStringLiteral("$ 1,000"));
  settings.baseCurrency = "XYZ";
  EXPECT_EQ(taxScreenCurrency(reader), (CurrencyInfo{"ERR", "Error", "¤"}));
  EXPECT_EQ(formatTaxMoney(reader, 1000), QStringLiteral("¤ 1,000"));
  // A reader with nothing behind it ends at the same placeholder currency as an unknown code.
  EXPECT_EQ(formatTaxMoney(TaxSettingsReader{}, 5), QStringLiteral("¤ 5"));
}

TEST(TaxCountryRules, LookupsUpperCaseTheCodeAndFallBack) {
  EXPECT_EQ(TaxCountryRules::rulesFor("et"), TaxCountryRules::rulesFor("ET"));
  ASSERT_NE(TaxCountryRules::rulesFor("tz"), nullptr);
  EXPECT_EQ(TaxCountryRules::rulesFor("KE"), nullptr);
  // Rate and brackets always have an answer, here 30% and the Ethiopian scale, while the optional
  // lookups below stay empty.
  EXPECT_DOUBLE_EQ(TaxCountryRules::corporateRate("KE"), 0.3);
  EXPECT_DOUBLE_EQ(TaxCountryRules::corporateRate("us"), 0.21);
  EXPECT_EQ(TaxCountryRules::taxBrackets("KE"), TaxCountryRules::ethiopianBrackets());
  EXPECT_EQ(TaxCountryRules::individualFlatRate("KE"), std::nullopt);
  EXPECT_EQ(TaxCountryRules::noBooksAllowance("KE"), std::nullopt);
  EXPECT_EQ(TaxCountryRules::presumptiveNotes("KE"), std::nullopt);
  EXPECT_EQ(TaxCountryRules::countryName("KE"), std::nullopt);
  // Only Tanzania has a flat rate for individuals and only Ethiopia an allowance.
  for (const char* code : {"ET", "TZ", "ZW", "US"}) {
    EXPECT_EQ(TaxCountryRules::individualFlatRate(code).has_value(), std::string(code) == "TZ") << code;
    EXPECT_EQ(TaxCountryRules::noBooksAllowance(code).has_value(), std::string(code) == "ET") << code;
    EXPECT_TRUE(TaxCountryRules::presumptiveNotes(code).has_value()) << code;
  }
  EXPECT_DOUBLE_EQ(*TaxCountryRules::noBooksAllowance("et"), 0.5);
  EXPECT_DOUBLE_EQ(*TaxCountryRules::individualFlatRate("TZ"), 0.1);
}

TEST(TaxCountryRules, EveryScaleAscendsWithoutGapsAndEndsOpen) {
  for (const char* code : {"ET", "TZ", "ZW", "US"}) {
    const auto brackets = TaxCountryRules::taxBrackets(code);
    // Fatal, because front() and back() on an empty scale would be undefined.
    ASSERT_FALSE(brackets.empty()) << code;
    EXPECT_DOUBLE_EQ(brackets.front().min, 0) << code;
    EXPECT_TRUE(std::isinf(brackets.back().max)) << code;
    // The check returns one entry per finding slot, and an empty entry means no error.
    for (const auto& error : TaxWorksheet::checkBracketRanges(brackets)) EXPECT_FALSE(error) << code;
  }
  EXPECT_EQ(TaxCountryRules::taxBrackets("US").size(), 7u);
  EXPECT_DOUBLE_EQ(TaxCountryRules::taxBrackets("ZW")[1].deduction, 1999.2);
}

}  // namespace
