/*
 * Adapts the settings bloc and the country data to the small reader the tax screens use, looking
 * values up at call time so that later settings changes are seen.
 */
#include "app/tax/TaxSheetWiring.h"

#include "core/platform/countries/CountryCurrencyService.h"
#include "features/settings/presentation/SettingsBloc.h"

namespace tenvora {

TaxSettingsReader taxSettingsReaderOf(std::function<std::shared_ptr<SettingsBloc>()> settingsBloc,
                                      std::shared_ptr<CountryCurrencyService> countries) {
  // A missing getter or a null bloc gives default Settings, so both code readers still return a
  // value instead of failing.
  const auto settings = [settingsBloc] {
    const auto bloc = settingsBloc ? settingsBloc() : nullptr;
    return bloc ? bloc->state().settings : Settings{};
  };
  return {.selectedCountryCode = [settings] { return settings().selectedCountryCode; },
          .baseCurrencyCode = [settings] { return settings().baseCurrencyCode; },
          .findCurrency = [countries](const std::string& code) -> std::optional<CurrencyInfo> {
            return countries ? countries->findCurrency(code) : std::nullopt;
          }};
}

}  // namespace tenvora
