#pragma once
#include <functional>
#include <memory>

#include "features/finance/domain/tax/TaxSettingsReader.h"

namespace tenvora {

class CountryCurrencyService;
class SettingsBloc;

// The tax screens' view of the settings: the country and base currency the application-wide
// SettingsBloc holds when asked, and the currency lookup of the country data.
TaxSettingsReader taxSettingsReaderOf(std::function<std::shared_ptr<SettingsBloc>()> settingsBloc,
                                      std::shared_ptr<CountryCurrencyService> countries);

}  // namespace tenvora
