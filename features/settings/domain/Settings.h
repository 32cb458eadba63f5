#pragma once
#include <string>

#include "core/ui/theme/ThemeMode.h"

namespace tenvora {

// The user's preferences; a value, changed by copying. refreshInterval is kept as stored;
// nothing changes it.
struct Settings {
  ThemeMode themeMode = ThemeMode::system;
  std::string preferredLanguage = "en";
  bool notificationsEnabled = true;
  int refreshInterval = 15;
  bool useEthiopianCalendar = false;
  std::string selectedCountryCode = "ET";
  std::string selectedCurrencyCode = "ETB";
  std::string baseCurrencyCode = "ETB";

  bool operator==(const Settings&) const = default;
};

}  // namespace tenvora
