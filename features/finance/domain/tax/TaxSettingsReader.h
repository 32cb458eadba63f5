#pragma once
#include <functional>
#include <optional>
#include <string>

#include "core/platform/countries/CurrencyInfo.h"

namespace tenvora {

// What the tax screens read of the settings and the currency data, handed in by the composition
// root (features do not reach the app's settings state themselves). Each reader runs when called.
struct TaxSettingsReader {
  std::function<std::string()> selectedCountryCode{};
  std::function<std::string()> baseCurrencyCode{};
  // The first currency of the country data with exactly this code.
  std::function<std::optional<CurrencyInfo>(const std::string&)> findCurrency{};
};

}  // namespace tenvora
