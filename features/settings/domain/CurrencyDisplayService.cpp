/*
 * Turns a stored amount into display text: it reads the settings, converts from the base to the
 * selected currency when they differ, and formats the result. Failures are logged and shown as
 * dashes, so callers always get a string.
 */
#include "features/settings/domain/CurrencyDisplayService.h"

#include <cmath>

#include "core/calendar/format/Money.h"
#include "core/foundation/AppLog.h"

namespace tenvora {

CurrencyDisplayService::CurrencyDisplayService(std::shared_ptr<SettingsRepository> settings,
                                               std::shared_ptr<ExchangeRateService> rates,
                                               std::shared_ptr<CountryCurrencyService> countries)
    : settings_(std::move(settings)), rates_(std::move(rates)), countries_(std::move(countries)) {}

QCoro::Task<QString> CurrencyDisplayService::formatAmount(double amount, bool withSymbol) {
  // A missing or broken figure shows as 0, never as "NaN".
  if (!std::isfinite(amount)) amount = 0;
  const auto settings = settings_->getSettings();
  if (!settings.ok()) {
    consoleLine("Currency conversion error in CurrencyDisplayService: " + settings.failure().message);
    co_return QStringLiteral("---");
  }
  const std::string base = settings.value().baseCurrencyCode;
  const std::string target = settings.value().selectedCurrencyCode;
  // A code the country service does not know still gets formatted, with the placeholder currency.
  const CurrencyInfo currency = countries_->findCurrency(target).value_or(CurrencyInfo::unknown());
  // Equal codes need no rate, so such amounts never wait for the network.
  if (base != target) {
    const auto rate = co_await rates_->getRate(base, target);
    if (!rate.ok()) {
      consoleLine("Currency conversion error in CurrencyDisplayService: " + rate.failure().message);
      co_return QStringLiteral("---");
    }
    amount *= rate.value();
    // The product can overflow even when both factors are finite: 1e308 times 87.5 becomes
    // infinity and shows as 0.
    if (!std::isfinite(amount)) amount = 0;
  }
  co_return formatMoney(amount, currency, withSymbol);
}

}  // namespace tenvora
