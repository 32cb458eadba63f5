/*
 * Defines the requests SettingsBloc accepts, as plain comparable values joined in one variant. Its
 * onEvent visits that variant, so a new alternative needs a handler there before the code
 * compiles.
 */
#pragma once
#include <optional>
#include <string>
#include <variant>

#include "features/settings/domain/Settings.h"

namespace tenvora {

// An unset or empty country code makes the load leave the stored country and currencies alone.
struct LoadSettings {
  std::optional<std::string> countryCode;
  bool operator==(const LoadSettings&) const = default;
};
// Replaces the settings as a whole, so the sender must fill in the fields it does not mean to
// change.
struct UpdateSettings {
  Settings settings;
  bool operator==(const UpdateSettings&) const = default;
};
struct ChangeThemeMode {
  ThemeMode themeMode;
  bool operator==(const ChangeThemeMode&) const = default;
};
struct ChangeLanguage {
  std::string languageCode;
  bool operator==(const ChangeLanguage&) const = default;
};
struct ToggleCalendarType {
  bool operator==(const ToggleCalendarType&) const = default;
};
struct ToggleNotifications {
  bool operator==(const ToggleNotifications&) const = default;
};
struct ChangeCountry {
  std::string countryCode;
  // Keeps the currency the stored amounts are in; only the display currency follows the country.
  bool keepBaseCurrency = false;
  bool operator==(const ChangeCountry&) const = default;
};
struct ChangeCurrency {
  std::string currencyCode;
  bool operator==(const ChangeCurrency&) const = default;
};
// Changes the display currency only, so amounts are converted from the base; ChangeCurrency sets
// both.
struct ChangeExchangeCurrency {
  std::string currencyCode;
  bool operator==(const ChangeExchangeCurrency&) const = default;
};

using SettingsEvent = std::variant<LoadSettings, UpdateSettings, ChangeThemeMode, ChangeLanguage, ToggleCalendarType,
                                   ToggleNotifications, ChangeCountry, ChangeCurrency, ChangeExchangeCurrency>;

}  // namespace tenvora
