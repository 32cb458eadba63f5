#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/foundation/Broadcast.h"
#include "core/platform/countries/CountryCurrencyService.h"
#include "core/ui/theme/ThemeMode.h"
#include "features/auth/presentation/AuthBloc.h"
#include "features/auth/presentation/widgets/AuthNavigator.h"

namespace tenvora {

// What the settings give the login page's two controls.
struct AppearanceControls {
  std::function<ThemeMode()> themeMode;
  std::function<std::string()> language;
  std::function<void(ThemeMode)> selectThemeMode;  // adds ChangeThemeMode
  std::function<void()> switchLanguage;            // adds ChangeLanguage: "am" from "en", else "en"
  // Called after every settings change; the page compares the values itself.
  std::function<Subscription(std::function<void()>)> onChanged;
};

// Everything the account pages take from the application, filled at registration.
struct AuthPageServices {
  std::shared_ptr<AuthBloc> bloc;
  AuthNavigator nav;
  AppearanceControls appearance;
  std::function<std::vector<CountryInfo>()> countries;
  std::function<CountryInfo(const std::string& code)> countryByCode;
  // The address of the backend the application talks to, named when it could not be reached.
  std::function<std::string()> backendAddress;
};

// One page's view of them: the services and whether the page, once shown, can be closed back to
// the page below (it was pushed over another).
struct AuthPageContext {
  AuthPageServices services;
  std::function<bool()> canPop;
};

}  // namespace tenvora
