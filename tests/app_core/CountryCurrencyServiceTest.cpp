/*
 * Checks country lookup, dial codes and default currencies, first on the bundled table and then on
 * small tables written for one rule each. Lookup by code trims and ignores case and always gives a
 * country: the first one for an unknown code, or the United States when there is no data. The
 * currency lookups report a missing currency instead.
 */
#include <gtest/gtest.h>

#include "core/platform/countries/CountryCurrencyService.h"

using namespace tenvora;

TEST(CountryCurrencyService, BundledTableFindsCountriesByCode) {
  CountryCurrencyService service;
  const auto ethiopia = service.countryByCode(" et ");
  EXPECT_EQ(ethiopia.name, "Ethiopia");
  EXPECT_EQ(ethiopia.dialCode, "+251");
  // The flag is the two regional indicator letters E and T, taken together.
  EXPECT_EQ(ethiopia.flag, "\U0001F1EA\U0001F1F9");
  EXPECT_EQ(CountryCurrencyService::currencyOf(ethiopia).value(), (CurrencyInfo{"ETB", "Ethiopian Birr", "Br"}));
  EXPECT_EQ(service.countryByCode("US").dialCode, "+1");
  EXPECT_EQ(service.countryByCode("TZ").defaultCurrencyCode, "TZS");
  EXPECT_EQ(service.countryByCode("KE").defaultCurrencyCode, "KES");

  const auto& all = service.allCountries();
  ASSERT_GT(all.size(), 240u);
  EXPECT_EQ(service.countryByCode("XX"), all.front());
  EXPECT_EQ(service.countryByCode("  "), all.front());
  EXPECT_EQ(&service.allCountries(), &all);  // built once
}

TEST(CountryCurrencyService, DialCodesFromRootAndSuffixes) {
  // Each row gives a root and its suffixes, and the comments of the checks follow from these two.
  CountryCurrencyService service({
      {"AA", "A", "+2", {"", "51", "52"}, "", {}},
      {"BB", "B", "++1", {"201", "202"}, "", {}},
      {"CC", "C", "", {"7"}, "", {}},
      {"DD", "D", "+44", {" ", ""}, "", {}},
  });
  // The empty suffix is skipped and the first usable one is joined to the root: "+2" and "51".
  EXPECT_EQ(service.countryByCode("AA").dialCode, "+251");
  EXPECT_EQ(service.countryByCode("BB").dialCode, "+1");  // "1" never takes a suffix
  // Without a root the suffix "7" is not used either.
  EXPECT_EQ(service.countryByCode("CC").dialCode, "+");
  EXPECT_EQ(service.countryByCode("DD").dialCode, "+44");
}

TEST(CountryCurrencyService, ACountryWithoutCurrenciesDefaultsToUsdAndHasNoCurrency) {
  CountryCurrencyService service({{"AQ", "Antarctica", "", {}, "", {}}});
  const auto country = service.countryByCode("aq");
  // USD is only a default code here; the entry lists no currency, so currencyOf fails.
  EXPECT_EQ(country.defaultCurrencyCode, "USD");
  EXPECT_FALSE(CountryCurrencyService::currencyOf(country).ok());
}

TEST(CountryCurrencyService, EmptyDataGivesTheUnitedStates) {
  CountryCurrencyService service(std::vector<CountryDataEntry>{});
  EXPECT_EQ(service.countryByCode(""), CountryInfo::unitedStates());
  EXPECT_EQ(service.countryByCode("ET"), CountryInfo::unitedStates());
  EXPECT_EQ(service.findCurrency("USD"), std::nullopt);
}
