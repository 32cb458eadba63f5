/*
 * Connects the account pages to the rest of the application by packing the AuthBloc, the settings
 * and the country and backend services into closures. One helper builds that bundle, and both
 * public functions start from it: one hands it to the page registry, the other turns it into a
 * ready context. The closures look their services up when they run, so the registry must outlive
 * the pages.
 */
#include "app/accounts/AccountPages.h"

#include "app/providers/AppProviders.h"
#include "core/backend/BackendClient.h"
#include "core/platform/countries/CountryCurrencyService.h"
#include "core/ui/navigation/Navigator.h"
#include "features/auth/presentation/pages/RegisterAuthPages.h"
#include "features/settings/presentation/SettingsActions.h"
#include "features/settings/presentation/SettingsBloc.h"

namespace tenvora {

namespace {
AuthPageDeps authPageDepsOf(AppProviders& providers) {
  auto settings = providers.lazy<SettingsBloc>();
  AuthPageDeps deps;
  deps.bloc = providers.lazy<AuthBloc>();
  deps.appearance.themeMode = [settings] { return settings()->state().settings.themeMode; };
  deps.appearance.language = [settings] { return settings()->state().settings.preferredLanguage; };
  deps.appearance.selectThemeMode = [settings](ThemeMode mode) { selectThemeModeAction(*settings(), mode); };
  deps.appearance.switchLanguage = [settings] { selectLanguageAction(*settings()); };
  // Drops the new state and passes on only that something changed; the caller gets the listener's
  // subscription back.
  deps.appearance.onChanged = [settings](std::function<void()> changed) {
    return settings()->listen([changed](const SettingsState&) { changed(); });
  };
  ServiceRegistry* registry = &providers.registry();
  deps.countries = [registry] { return registry->get<CountryCurrencyService>()->allCountries(); };
  deps.countryByCode = [registry](const std::string& code) {
    return registry->get<CountryCurrencyService>()->countryByCode(code);
  };
  deps.backendAddress = [registry] { return registry->get<BackendClient>()->config().url; };
  return deps;
}
}  // namespace

AuthPageContext appAuthPageContext(AppProviders& providers) {
  const AuthPageDeps deps = authPageDepsOf(providers);
  // Calling deps.bloc() resolves the AuthBloc right here, while the settings and country closures
  // stay unresolved until used.
  AuthPageServices services{deps.bloc(),     appAuthNavigator(),    deps.appearance,
                            deps.countries, deps.countryByCode, deps.backendAddress};
  // Asked afresh at each call; without a navigator the answer is false.
  return AuthPageContext{std::move(services), [] { return appNavigator() && appNavigator()->canPop(); }};
}

void registerAccountPages(PageRegistry& pages, AppProviders& providers) {
  registerAuthPages(pages, authPageDepsOf(providers));
}

}  // namespace tenvora
