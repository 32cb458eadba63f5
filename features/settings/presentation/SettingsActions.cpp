/*
 * Turns theme and language choices into events for SettingsBloc, which does the changing and
 * saving.
 */
#include "features/settings/presentation/SettingsActions.h"

namespace tenvora {

void selectThemeModeAction(SettingsBloc& settings, ThemeMode mode) { settings.add(ChangeThemeMode{mode}); }

void selectLanguageAction(SettingsBloc& settings) {
  settings.add(ChangeLanguage{settings.state().settings.preferredLanguage == "en" ? "am" : "en"});
}

}  // namespace tenvora
