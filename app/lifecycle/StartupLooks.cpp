/*
 * Starts from default settings, replaces them when the stored text parses and converts, and
 * applies the theme, then the language.
 */
#include "app/lifecycle/StartupLooks.h"

#include <QCoroTask>
#include <QApplication>

#include "app/theme/AppTheme.h"
#include "app/theme/ThemeSwitchTransition.h"
#include "core/l10n/LocaleController.h"
#include "core/platform/Preferences.h"
#include "features/settings/data/SettingsLocalDataSource.h"

namespace tenvora {

void applyStoredLooks(QApplication& app, const Preferences& preferences) {
  Settings settings;
  // A JSON text under "app_settings".
  if (auto stored = preferences.value(kSettingsPreferenceKey); stored && stored->is_string()) {
    // The last argument turns off parse exceptions: broken text gives a discarded value, and the
    // defaults stay.
    const Json json = Json::parse(stored->get<std::string>(), nullptr, false);
    if (!json.is_discarded())
      if (auto model = SettingsModel::fromJson(json); model.ok()) settings = model.value().fields;
  }
  applyTheme(app, ThemeSwitchTransition::effectiveLight(settings.themeMode, std::nullopt));
  // Blocks, running an event loop, until the asynchronous switch has finished, so the language is
  // in force when this function returns.
  QCoro::waitFor(LocaleController::instance().switchLocale(readAppLocale(settings.preferredLanguage)));
}

}  // namespace tenvora
