#pragma once
#include <optional>
#include <string>
#include <vector>

#include "core/foundation/Result.h"
#include "core/platform/countries/CountryData.h"
#include "core/platform/countries/CurrencyInfo.h"

namespace tenvora {

struct CountryInfo {
  std::string code;  // ISO 3166-1 alpha-2
  std::string name;
  std::string dialCode;  // "+251"
  std::string flag;
  std::vector<CurrencyInfo> currencies;
  std::string defaultCurrencyCode;  // the first currency's code, "USD" when there is none

  bool operator==(const CountryInfo&) const = default;

  // Used when the country data is empty.
  static CountryInfo unitedStates();
};

// Country and currency records over the country data, in the data's order.
class CountryCurrencyService {
 public:
  CountryCurrencyService() : CountryCurrencyService(bundledCountryData()) {}
  explicit CountryCurrencyService(std::vector<CountryDataEntry> data) : data_(std::move(data)) {}

  // Built on the first call and kept.
  const std::vector<CountryInfo>& allCountries();
  // Never fails: an unknown code gives the first country, an empty one the first of the list.
  CountryInfo countryByCode(const std::string& code);
  // The country's first currency; fails for a country without currencies.
  static Result<CurrencyInfo> currencyOf(const CountryInfo& country);
  // The first currency of any country with exactly this code; none when the data lacks it.
  std::optional<CurrencyInfo> findCurrency(const std::string& code);

  static CountryInfo fromEntry(const CountryDataEntry& entry);

 private:
  std::vector<CountryDataEntry> data_;
  std::optional<std::vector<CountryInfo>> countries_;
};

}  // namespace tenvora
