#include "app/accounts/AccountPages.h"

#include "app/providers/AppProviders.h"
#include "app/settings/CountryCurrencyService.h"
#include "app/settings/SettingsActions.h"
#include "app/settings/SettingsBloc.h"
#include "features/auth/presentation/pages/RegisterAuthPages.h"

namespace tenvora {

void registerAccountPages(PageRegistry& pages, AppProviders& providers) {
  auto settings = providers.lazy<SettingsBloc>();
  AuthPageDeps deps;
  deps.bloc = providers.lazy<AuthBloc>();
  deps.appearance.themeMode = [settings] { return settings()->state().settings.themeMode; };
  deps.appearance.language = [settings] { return settings()->state().settings.preferredLanguage; };
  deps.appearance.selectThemeMode = [settings](ThemeMode mode) { selectThemeModeAction(*settings(), mode); };
  deps.appearance.switchLanguage = [settings] { selectLanguageAction(*settings()); };
  deps.appearance.onChanged = [settings](std::function<void()> changed) {
    return settings()->listen([changed](const SettingsState&) { changed(); });
  };
  ServiceRegistry* registry = &providers.registry();
  deps.countries = [registry] { return registry->get<CountryCurrencyService>()->allCountries(); };
  deps.countryByCode = [registry](const std::string& code) {
    return registry->get<CountryCurrencyService>()->countryByCode(code);
  };
  registerAuthPages(pages, std::move(deps));
}

}  // namespace tenvora
