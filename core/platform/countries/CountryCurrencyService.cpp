/*
 * Turns raw country entries into CountryInfo records and answers lookups over them. fromEntry()
 * does the conversion, both for the full list, which allCountries() keeps in countries_, and for a
 * single country, which countryByCode() converts straight from data_. Country lookups ignore case
 * and outer spaces and always give a record, while currency lookups compare codes exactly and can
 * come back without one.
 */
#include "core/platform/countries/CountryCurrencyService.h"

#include <algorithm>
#include <cctype>

namespace tenvora {
namespace {

std::string trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  const auto last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

std::string upper(std::string text) {
  // toupper() is undefined for most negative values, so each char is taken as unsigned.
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
  return text;
}

bool blank(const std::string& text) { return trimmed(text).empty(); }

}  // namespace

CountryInfo CountryInfo::unitedStates() {
  return {"US", "United States", "+1", "\U0001F1FA\U0001F1F8", {{"USD", "US Dollar", "$"}}, "USD"};
}

CountryInfo CountryCurrencyService::fromEntry(const CountryDataEntry& entry) {
  // The two empty fields, dialCode and defaultCurrencyCode, are filled in below.
  CountryInfo info{entry.code, entry.name, {}, entry.flag, entry.currencies, {}};
  std::string digits = entry.dialRoot;
  digits.erase(std::remove(digits.begin(), digits.end(), '+'), digits.end());
  if (digits.empty()) {
    info.dialCode = "+";
  } else {
    info.dialCode = "+" + digits;
    // North American numbers share "+1"; the suffix there is an area code, not part of the country's code.
    if (digits != "1") {
      // Only the first suffix that is not blank counts: root "+4" with suffixes "" and "4" gives
      // "+44".
      const auto suffix = std::find_if(entry.dialSuffixes.begin(), entry.dialSuffixes.end(),
                                       [](const std::string& s) { return !blank(s); });
      if (suffix != entry.dialSuffixes.end()) info.dialCode += *suffix;
    }
  }
  info.defaultCurrencyCode = info.currencies.empty() ? "USD" : info.currencies.front().code;
  return info;
}

const std::vector<CountryInfo>& CountryCurrencyService::allCountries() {
  if (!countries_) {
    countries_.emplace();
    for (const auto& entry : data_) countries_->push_back(fromEntry(entry));
  }
  return *countries_;
}

CountryInfo CountryCurrencyService::countryByCode(const std::string& code) {
  const std::string wanted = upper(trimmed(code));
  // Past this check data_ has at least one entry, so front() below is valid.
  if (wanted.empty() || data_.empty()) {
    const auto& all = allCountries();
    return all.empty() ? CountryInfo::unitedStates() : all.front();
  }
  const auto match = std::find_if(data_.begin(), data_.end(),
                                  [&](const CountryDataEntry& e) { return upper(e.code) == wanted; });
  return fromEntry(match != data_.end() ? *match : data_.front());
}

Result<CurrencyInfo> CountryCurrencyService::currencyOf(const CountryInfo& country) {
  // A country without currencies still carries the default code "USD", but the loop then finds
  // nothing and the call fails.
  for (const auto& currency : country.currencies) {
    if (currency.code == country.defaultCurrencyCode) return currency;
  }
  return Failure::cache("Country " + country.code + " has no currency");
}

std::optional<CurrencyInfo> CountryCurrencyService::findCurrency(const std::string& code) {
  for (const auto& country : allCountries()) {
    for (const auto& currency : country.currencies) {
      if (currency.code == code) return currency;
    }
  }
  return std::nullopt;
}

}  // namespace tenvora
