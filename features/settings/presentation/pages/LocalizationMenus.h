#pragma once
#include <QWidget>

#include <functional>
#include <string>

#include "core/platform/countries/CountryCurrencyService.h"

namespace tenvora {

// The localization section's menus of the settings page; each shows the selected entry and calls
// onPick with the one chosen.
QWidget* countryMenu(CountryCurrencyService& countries, const std::string& selectedCountryCode,
                     std::function<void(CountryInfo)> onPick);
// The selected country's currencies; a pill with the code when it has fewer than two.
QWidget* baseCurrencyMenu(CountryCurrencyService& countries, const std::string& selectedCountryCode,
                          const std::string& baseCurrencyCode, std::function<void(CurrencyInfo)> onPick);
// Every country's currencies; the first when the selected code is none of them.
QWidget* exchangeCurrencyMenu(CountryCurrencyService& countries, const std::string& selectedCurrencyCode,
                              std::function<void(CurrencyInfo)> onPick);

}  // namespace tenvora
