#pragma once
#include "core/ui/navigation/PageRegistry.h"
#include "features/auth/presentation/widgets/AuthPageServices.h"

namespace tenvora {

// What the account pages need from the application; the bloc is asked for when a page is built.
struct AuthPageDeps {
  std::function<std::shared_ptr<AuthBloc>()> bloc;
  AppearanceControls appearance;
  std::function<std::vector<CountryInfo>()> countries;
  std::function<CountryInfo(const std::string& code)> countryByCode;
  std::function<std::string()> backendAddress;
};

// Plugs the public account pages into their routes, and the e-mail and password sheets into the
// home shell's account menu (until the settings page opens them).
void registerAuthPages(PageRegistry& pages, AuthPageDeps deps);

// The router's moves for the account pages (over appNavigator()); extras become the router's.
AuthNavigator appAuthNavigator();
// A page's extra in the router's form: a map of texts and flags, or a user record.
RouteExtra routeExtraOf(const QVariant& extra);

}  // namespace tenvora
