/*
 * Formats tax amounts in the currency that the settings readers yield.
 */
#include "features/finance/domain/tax/TaxMoney.h"

#include "core/calendar/format/Money.h"

namespace tenvora {

CurrencyInfo unknownTaxCurrency() { return {"ERR", "Error", "¤"}; }

CurrencyInfo taxScreenCurrency(const TaxSettingsReader& settings) {
  // Calling an empty std::function throws std::bad_function_call, so an unset reader gives the
  // placeholder currency instead.
  if (!settings.baseCurrencyCode || !settings.findCurrency) return unknownTaxCurrency();
  return settings.findCurrency(settings.baseCurrencyCode()).value_or(unknownTaxCurrency());
}

QString formatTaxMoney(const TaxSettingsReader& settings, double amount, bool includeSymbol) {
  return formatMoney(amount, taxScreenCurrency(settings), includeSymbol);
}

}  // namespace tenvora
