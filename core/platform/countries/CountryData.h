#pragma once
#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "core/platform/countries/CurrencyInfo.h"

namespace tenvora {

// Rows of the generated table (CountryTable.cpp); plain literals so the table is constant data.
struct CountryCurrencyRecord {
  const char* code;
  const char* name;
  const char* symbol;
};
struct CountryRecord {
  const char* code;      // ISO 3166-1 alpha-2
  const char* name;
  const char* dialRoot;  // "+251"; empty when the country has no calling code
  const char* flag;      // emoji
  std::size_t currencyStart;
  std::size_t currencyCount;
};
std::span<const CountryRecord> bundledCountries();
std::span<const CountryCurrencyRecord> bundledCurrencies();

// One country as the country services read it.
struct CountryDataEntry {
  std::string code;
  std::string name;
  std::string dialRoot;
  std::vector<std::string> dialSuffixes;
  std::string flag;
  std::vector<CurrencyInfo> currencies;  // in the order of the data; may be empty
};

// The bundled table, in its fixed order (by English name).
const std::vector<CountryDataEntry>& bundledCountryData();

}  // namespace tenvora
