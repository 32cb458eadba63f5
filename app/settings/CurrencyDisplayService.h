#pragma once
#include <QCoroTask>

#include <functional>
#include <memory>
#include <string>

#include "app/settings/CountryCurrencyService.h"
#include "app/settings/ExchangeRateService.h"
#include "app/settings/SettingsRepository.h"

namespace tenvora {

// Writes an amount in a currency (the shared money text).
using MoneyFormatter = std::function<std::string(double amount, const CurrencyInfo& currency, bool includeSymbol)>;

// Amounts are stored in the base currency and shown in the selected one.
class CurrencyDisplayService {
 public:
  CurrencyDisplayService(std::shared_ptr<SettingsRepository> settings, std::shared_ptr<ExchangeRateService> rates,
                         std::shared_ptr<CountryCurrencyService> countries, MoneyFormatter format);

  // Converted and formatted; "---" when the conversion fails. Never fails.
  QCoro::Task<std::string> formatAmount(double amount, bool withSymbol = true);

 private:
  std::shared_ptr<SettingsRepository> settings_;
  std::shared_ptr<ExchangeRateService> rates_;
  std::shared_ptr<CountryCurrencyService> countries_;
  MoneyFormatter format_;
};

}  // namespace tenvora
