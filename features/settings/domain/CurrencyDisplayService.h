#pragma once
#include <QCoroTask>
#include <QString>

#include <memory>
#include <string>

#include "core/platform/countries/CountryCurrencyService.h"
#include "features/settings/data/ExchangeRateService.h"
#include "features/settings/domain/SettingsRepository.h"

namespace tenvora {

// Amounts are stored in the base currency and shown in the selected one.
class CurrencyDisplayService {
 public:
  CurrencyDisplayService(std::shared_ptr<SettingsRepository> settings, std::shared_ptr<ExchangeRateService> rates,
                         std::shared_ptr<CountryCurrencyService> countries);

  // Converted and formatted; "---" when the conversion fails. Never fails.
  QCoro::Task<QString> formatAmount(double amount, bool withSymbol = true);

 private:
  std::shared_ptr<SettingsRepository> settings_;
  std::shared_ptr<ExchangeRateService> rates_;
  std::shared_ptr<CountryCurrencyService> countries_;
};

}  // namespace tenvora
