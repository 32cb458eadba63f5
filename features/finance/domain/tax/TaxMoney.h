#pragma once
#include <QString>

#include "core/platform/countries/CurrencyInfo.h"
#include "features/finance/domain/tax/TaxSettingsReader.h"

namespace tenvora {

// The currency of the tax screens: the base currency of the settings, looked up anew at every call
// (amounts are shown unconverted); {"ERR", "Error", "¤"} when no country lists that code.
CurrencyInfo taxScreenCurrency(const TaxSettingsReader& settings);
CurrencyInfo unknownTaxCurrency();

// formatMoney in the screen currency.
QString formatTaxMoney(const TaxSettingsReader& settings, double amount, bool includeSymbol = true);

}  // namespace tenvora
